#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace browser {

// The sites whose top-level documents get the page's channel: the origins of the client's own
// addresses, and the origin of the game address handed over last by a document of one of them.
// A document of any other origin gets no channel, whatever site it came from.
class ChannelSites : public QObject {
    Q_OBJECT
public:
    explicit ChannelSites(const QStringList& ownAddresses = {}, QObject* parent = nullptr);

    // A game handed over by the document at `voucher`: the game's site is admitted in place of
    // the one before when the voucher is of one of the client's own sites; else no game's site
    // is (an empty voucher: nobody the client trusts handed it over).
    void HandOff(const QString& gameAddress, const QString& voucher);

    // Whether a document at `document` gets the channel.
    bool Admits(const QUrl& document) const;
    // The admitted origins as a page's script writes them ("http://127.0.0.1:8618").
    QStringList Origins() const;

    // `url`'s origin as a page's script writes it, or nothing for a URL whose origin is opaque
    // (anything but http and https).
    static QString OriginOf(const QUrl& url);

signals:
    void Changed();

private:
    QStringList m_own;
    QString m_game;
};

} // namespace browser

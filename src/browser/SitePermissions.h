#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace browser {

// The player's answers to the sites' requests (the microphone, the location...), kept in a file
// of the browser profile's folder, one group per site. The file is read at every question and
// written at every answer: questions are rare, and a program started again finds what the last
// one was told.
class SitePermissions {
public:
    explicit SitePermissions(QString file);

    // What was answered for `origin` ("https://game.example") under every one of `keys`: true or
    // false where all of them have the same answer, nothing where one has none. Mixed answers
    // count as no.
    std::optional<bool> Answer(const QString& origin, const QStringList& keys) const;
    // Keeps `granted` for `origin` under each of `keys`.
    void Remember(const QString& origin, const QStringList& keys, bool granted);
    // Forgets every answer of every site.
    void Forget();

    const QString& File() const { return m_file; }

private:
    QString m_file;
};

} // namespace browser

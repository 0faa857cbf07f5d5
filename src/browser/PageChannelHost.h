#pragma once

#include "WebBrowser.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class QWebEnginePage;

namespace browser {

class ChannelSites;

// The client's end of a page's channel, reached from the top-level document's script through
// Qt's web channel. The document gets `varnelBridge.send(message)`: a string goes as the
// plug-in sent its commands, UTF-16 little-endian; an array of bytes goes as it is. It returns a
// promise of { bytes, text, closed }, or fails with the error that would have ended a
// connection. The web channel itself starts with the first message: a page that never sends one
// exchanges nothing with the client. Only documents of the admitted sites have the channel, and
// only their messages are answered; a message longer than `longestMessage` bytes is refused
// before it is read.
class PageChannelHost : public QObject {
    Q_OBJECT
public:
    // Gives `page` its channel: the host on a web channel in the page's own script world, and
    // the script into each top-level document of an admitted site, never into a sub-frame.
    static void Install(QWebEnginePage* page, PageChannel channel,
                        std::shared_ptr<const ChannelSites> sites, std::size_t longestMessage);

    // One message from the page: `text` when `bytes` is empty, else the bytes.
    Q_INVOKABLE QVariantMap send(const QString& text, const QVariantList& bytes);

private:
    PageChannelHost(QWebEnginePage* page, PageChannel channel,
                    std::shared_ptr<const ChannelSites> sites, std::size_t longestMessage,
                    QObject* parent);
    // The script that each new top-level document gets, for the sites admitted now.
    void InsertScript();

    QWebEnginePage* m_page;
    PageChannel m_channel;
    std::shared_ptr<const ChannelSites> m_sites;
    std::size_t m_longestMessage;
};

} // namespace browser

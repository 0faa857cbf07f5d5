#include "PageChannelHost.h"

#include "DocumentScript.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace browser {
namespace {

// Qt's client of the web channel, kept inside the script's own function so that the page's
// global names stay as the page made them.
QString WebChannelClient() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString BridgeScript() {
    return QStringLiteral(R"((function () {
%1
  let host = null;
  const connect = () => host || (host = new Promise((resolve, reject) => {
    if (!window.qt || !qt.webChannelTransport)
      return reject(new Error('the client offers no channel here'));
    new QWebChannel(qt.webChannelTransport, channel => resolve(channel.objects.bridge));
  }));
  const send = message => {
    const text = typeof message === 'string' ? message : '';
    const bytes = typeof message === 'string' ? [] : Array.from(message, b => b & 255);
    if (!text.length && !bytes.length)
      return Promise.reject(new TypeError('a message has at least one byte'));
    return connect().then(bridge => new Promise((resolve, reject) =>
      bridge.send(text, bytes, answer => 'error' in answer
        ? reject(new Error(answer.error))
        : resolve({ bytes: Uint8Array.from(answer.bytes), text: answer.text,
                    closed: answer.closed }))));
  };
  Object.defineProperty(window, 'varnelBridge', { value: Object.freeze({ send }) });
})();)")
        .arg(WebChannelClient());
}

// The plug-in sent its commands as UTF-16, little-endian.
std::string Utf16Bytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

} // namespace

PageChannelHost::PageChannelHost(PageChannel channel, QObject* parent)
    : QObject(parent), m_channel(std::move(channel)) {}

void PageChannelHost::Install(QWebEnginePage* page, PageChannel channel) {
    auto* webChannel = new QWebChannel(page);
    webChannel->registerObject(QStringLiteral("bridge"),
                               new PageChannelHost(std::move(channel), webChannel));
    page->setWebChannel(webChannel, QWebEngineScript::MainWorld);
    page->scripts().insert(DocumentScript(QStringLiteral("varnel-bridge"),
                                          QWebEngineScript::MainWorld, false, BridgeScript()));
}

QVariantMap PageChannelHost::send(const QString& text, const QVariantList& bytes) {
    std::string message;
    if (bytes.isEmpty()) {
        message = Utf16Bytes(text);
    } else {
        message.reserve(static_cast<std::size_t>(bytes.size()));
        for (const QVariant& b : bytes)
            message += static_cast<char>(b.toInt() & 0xFF);
    }
    if (message.empty() || !m_channel)
        return {{QStringLiteral("error"), QStringLiteral("a message has at least one byte")}};
    const PageAnswer answer = m_channel(message);
    if (answer.error)
        return {{QStringLiteral("error"), QString::fromStdU16String(*answer.error)}};
    QVariantList reply;
    reply.reserve(static_cast<qsizetype>(answer.reply.size()));
    for (const char b : answer.reply)
        reply.append(static_cast<int>(static_cast<unsigned char>(b)));
    return {{QStringLiteral("bytes"), reply},
            {QStringLiteral("text"), QString::fromStdU16String(answer.replyText)},
            {QStringLiteral("closed"), answer.closed}};
}

} // namespace browser

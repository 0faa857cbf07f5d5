/*
 * Carries messages from a document's script to a native callback and brings the answers back, over
 * Qt's web channel. Install registers a host object on the page's channel and inserts a script
 * that wraps it; the script turns each message into a call of send(), and the map that send()
 * returns into a resolved or rejected promise. Length, emptiness and site are tested on both
 * sides, as a call can reach the host without the wrapper. The site list is shared: its changes
 * replace the script for later documents, while send() consults it for each message.
 */
#include "PageChannelHost.h"

#include "ChannelSites.h"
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

constexpr char ScriptName[] = "varnel-bridge";
constexpr char NoChannelHere[] = "the client offers no channel here";

// A page's script never waits on more answers than this at once; a flood is refused at its source.
constexpr int MostMessagesInFlight = 64;

QString TooLong(std::size_t longestMessage) {
    return QStringLiteral("a message has at most %1 bytes").arg(longestMessage);
}

// The script connects on the first message and keeps the promise in `host`, so a failed connection
// stays failed for that document. The count of messages under way falls on success and failure
// alike; otherwise errors would use up the allowance for good.
QString BridgeScript(const QStringList& origins, std::size_t longestMessage) {
    // All the values go into one arg() call, which fills the markers in a single pass; chained
    // calls would search the inserted client code for markers too. %5 arrives as a finished
    // literal, but %6 stands between single quotes, so its text must hold no apostrophe or
    // backslash.
    return QStringLiteral(R"((function () {
  if (!%2.includes(location.origin))
    return;
%1
  const longest = %3, mostInFlight = %4;
  let host = null, inFlight = 0;
  const connect = () => host || (host = new Promise((resolve, reject) => {
    if (!window.qt || !qt.webChannelTransport)
      return reject(new Error('%6'));
    new QWebChannel(qt.webChannelTransport, channel => resolve(channel.objects.bridge));
  }));
  const send = message => {
    const isText = typeof message === 'string';
    const size = isText ? message.length * 2 : Number(message && message.length) || 0;
    if (size > longest)
      return Promise.reject(new RangeError(%5));
    if (inFlight >= mostInFlight)
      return Promise.reject(new Error('too many messages under way'));
    const text = isText ? message : '';
    const bytes = isText ? [] : Array.from(message, b => b & 255);
    if (!text.length && !bytes.length)
      return Promise.reject(new TypeError('a message has at least one byte'));
    ++inFlight;
    const answered = connect().then(bridge => new Promise((resolve, reject) =>
      bridge.send(text, bytes, answer => 'error' in answer
        ? reject(new Error(answer.error))
        : resolve({ bytes: Uint8Array.from(answer.bytes), text: answer.text,
                    closed: answer.closed }))));
    answered.then(() => --inFlight, () => --inFlight);
    return answered;
  };
  Object.defineProperty(window, 'varnelBridge', { value: Object.freeze({ send }) });
})();)")
        .arg(WebChannelClient(), JsLiteral(QJsonArray::fromStringList(origins)),
             QString::number(longestMessage), QString::number(MostMessagesInFlight),
             JsStringLiteral(TooLong(longestMessage)), QLatin1String(NoChannelHere));
}

// The plug-in sent its commands as UTF-16, little-endian.
std::string Utf16Bytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (const QChar c : text) {
        // Low byte first: U+4E2D becomes 2D 4E. A character beyond U+FFFF is two QChars and so
        // gives four bytes.
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

} // namespace

PageChannelHost::PageChannelHost(QWebEnginePage* page, PageChannel channel,
                                 std::shared_ptr<const ChannelSites> sites,
                                 std::size_t longestMessage, QObject* parent)
    : QObject(parent), m_page(page), m_channel(std::move(channel)), m_sites(std::move(sites)),
      m_longestMessage(longestMessage) {}

void PageChannelHost::Install(QWebEnginePage* page, PageChannel channel,
                              std::shared_ptr<const ChannelSites> sites,
                              std::size_t longestMessage) {
    if (!sites)
        return; // no site of the client's own: no document gets the channel
    // The page owns the web channel and the channel owns the host, so the host's plain pointer to
    // the page does not outlive it.
    auto* webChannel = new QWebChannel(page);
    auto* host = new PageChannelHost(page, std::move(channel), sites, longestMessage, webChannel);
    // The script looks the host up as channel.objects.bridge, so the two names must stay the same.
    webChannel->registerObject(QStringLiteral("bridge"), host);
    // The transport appears in the script world named here, which must be the one InsertScript
    // gives its script.
    page->setWebChannel(webChannel, QWebEngineScript::MainWorld);
    host->InsertScript();
    connect(sites.get(), &ChannelSites::Changed, host, &PageChannelHost::InsertScript);
}

void PageChannelHost::InsertScript() {
    QWebEngineScriptCollection& scripts = m_page->scripts();
    // The collection accepts several scripts of one name. Without the removal an earlier script
    // would go on serving the earlier list of origins, and where both ran the second could not
    // define varnelBridge again.
    for (const QWebEngineScript& old : scripts.find(QLatin1String(ScriptName)))
        scripts.remove(old);
    scripts.insert(DocumentScript(QLatin1String(ScriptName), QWebEngineScript::MainWorld, false,
                                  BridgeScript(m_sites->Origins(), m_longestMessage)));
}

QVariantMap PageChannelHost::send(const QString& text, const QVariantList& bytes) {
    // A document of another site may have found the web channel's transport by itself; its
    // messages go nowhere.
    if (!m_sites->Admits(m_page->url()))
        return {{QStringLiteral("error"), QLatin1String(NoChannelHere)}};
    // Measured before anything is converted, in the unit the script uses: with a limit of 10
    // bytes, a text of 5 characters (10 bytes) passes and one of 6 (12 bytes) is refused.
    const std::size_t size = bytes.isEmpty() ? static_cast<std::size_t>(text.size()) * 2
                                             : static_cast<std::size_t>(bytes.size());
    if (size > m_longestMessage)
        return {{QStringLiteral("error"), TooLong(m_longestMessage)}};
    std::string message;
    if (bytes.isEmpty()) {
        message = Utf16Bytes(text);
    } else {
        message.reserve(static_cast<std::size_t>(bytes.size()));
        // Keeps the low eight bits, as the script does: 256 becomes 0. A value that is no number
        // counts as 0.
        for (const QVariant& b : bytes)
            message += static_cast<char>(b.toInt() & 0xFF);
    }
    if (message.empty() || !m_channel)
        return {{QStringLiteral("error"), QStringLiteral("a message has at least one byte")}};
    const PageAnswer answer = m_channel(message);
    // The script takes the mere presence of "error" as failure, so the key must be absent from a
    // successful answer.
    if (answer.error)
        return {{QStringLiteral("error"), QString::fromStdU16String(*answer.error)}};
    QVariantList reply;
    reply.reserve(static_cast<qsizetype>(answer.reply.size()));
    // By way of unsigned char, so that the byte F0 goes out as 240 and not as -16 where char is
    // signed.
    for (const char b : answer.reply)
        reply.append(static_cast<int>(static_cast<unsigned char>(b)));
    return {{QStringLiteral("bytes"), reply},
            {QStringLiteral("text"), QString::fromStdU16String(answer.replyText)},
            {QStringLiteral("closed"), answer.closed}};
}

} // namespace browser

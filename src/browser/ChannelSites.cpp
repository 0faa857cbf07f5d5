/*
 * Decides which documents are admitted by origin: a fixed set of own origins, plus at most one
 * game origin that HandOff replaces. OriginOf reduces each address to one text form, so comparing
 * strings compares scheme, host and port.
 */
#include "ChannelSites.h"

namespace browser {

ChannelSites::ChannelSites(const QStringList& ownAddresses, QObject* parent) : QObject(parent) {
    for (const QString& address : ownAddresses) {
        const QString origin = OriginOf(QUrl(address));
        if (!origin.isEmpty() && !m_own.contains(origin))
            m_own.append(origin);
    }
}

void ChannelSites::HandOff(const QString& gameAddress, const QString& voucher) {
    const QString voucherOrigin = OriginOf(QUrl(voucher));
    const bool vouched = !voucherOrigin.isEmpty() && m_own.contains(voucherOrigin);
    // A voucher from outside the own origins clears the earlier game origin instead of keeping it.
    const QString origin = vouched ? OriginOf(QUrl(gameAddress)) : QString();
    if (origin == m_game)
        return;
    m_game = origin;
    emit Changed();
}

bool ChannelSites::Admits(const QUrl& document) const {
    const QString origin = OriginOf(document);
    // Without the empty check, an address with no origin would match m_game while no game is set.
    return !origin.isEmpty() && (m_own.contains(origin) || origin == m_game);
}

QStringList ChannelSites::Origins() const {
    QStringList origins = m_own;
    if (!m_game.isEmpty() && !origins.contains(m_game))
        origins.append(m_game);
    return origins;
}

QString ChannelSites::OriginOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("http")    ? 80
                            : scheme == QLatin1String("https") ? 443
                                                               : -1;
    const QString host = url.host(QUrl::FullyEncoded);
    if (!url.isValid() || defaultPort < 0 || host.isEmpty())
        return {};
    QString origin = scheme + QStringLiteral("://");
    origin += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const int port = url.port(defaultPort);
    // An https address with port 443 yields the same origin as one that names no port.
    if (port != defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

} // namespace browser

#include "SiteTitle.h"

#include "ChannelSites.h"

namespace browser {

QString SiteTitle(const QUrl& page, const QString& title) {
    QString site = ChannelSites::OriginOf(page);
    if (site.isEmpty() && !page.scheme().isEmpty())
        site = page.scheme() + QLatin1Char(':');
    const QString shown = title.simplified();
    // A title that only repeats the address, with its scheme or without (the engine's stand-in
    // for a page without one), adds nothing.
    QString bare = page.toDisplayString(QUrl::RemoveScheme);
    if (bare.startsWith(QLatin1String("//")))
        bare.remove(0, 2);
    const bool repeatsAddress = shown == page.toDisplayString() || shown == bare;
    if (shown.isEmpty() || repeatsAddress || site.isEmpty())
        return site.isEmpty() ? shown : site;
    return site + QStringLiteral(" - ") + shown;
}

} // namespace browser

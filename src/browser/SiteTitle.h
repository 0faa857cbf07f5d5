#pragma once

#include <QString>
#include <QUrl>

namespace browser {

// The title of a window that shows a page on its own (a login or payment window a game opened):
// the page's site first, where the page cannot choose it, then its own title, so the player sees
// where the page really is. "http://pay.example:8080 - 支付"; a page with no title, its site
// alone; a page of no site (about:blank, data:), its scheme.
QString SiteTitle(const QUrl& page, const QString& title);

} // namespace browser

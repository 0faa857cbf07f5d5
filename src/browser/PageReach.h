#pragma once

#include <QUrl>

// What a page can reach of the player's machine through the program, decided in one place.
namespace browser {

// Whether a window may show `url` as its top-level document: web pages (http, https, and the
// blobs they make), a blank page, and the program's own empty pages; never a file, the disk,
// the engine's internal pages, a page's source, the program's resources or the developer tools,
// whoever asks.
bool MayShowAtTop(const QUrl& url);

} // namespace browser

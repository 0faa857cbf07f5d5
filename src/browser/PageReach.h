#pragma once

#include <QUrl>

// What a page can reach of the player's machine through the program, decided in one place.
namespace browser {

// Whether a window may show `url` as its top-level document: web pages (http, https, and the
// blobs they make), a blank page, and the program's own empty pages; never a file, the disk,
// the engine's internal pages, a page's source, the program's resources or the developer tools,
// whoever asks.
bool MayShowAtTop(const QUrl& url);

// What becomes of a page's navigation to `url` that the engine would hand to another program of
// the player's machine (a game's launcher, the mail program, a shared folder).
enum class ExternalUse {
    None,   // the engine's own: the web, blobs, data, blank pages, the client's own scheme
    Ask,    // another program's: the player's to allow, after a press of the player's
    Refuse, // dangerous whatever the site: files, shared folders, the system's settings and
            // searches, the shells and the office programs that open what a page names
};
ExternalUse ExternalUseOf(const QUrl& url);

} // namespace browser

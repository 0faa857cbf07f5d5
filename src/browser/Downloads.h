#pragma once

#include <QString>
#include <functional>

class QWebEngineProfile;

namespace browser {

// Where a download went: its full path, and whether all of it arrived.
using DownloadDone = std::function<void(const QString& path, bool complete)>;

// Saves the downloads that a page of `profile` starts into `folder()` (made when missing), under
// a name that replaces no file there, and calls `done` when each ends. A page of the program's
// windows saves one download for each press of the player's on it, more only as the player
// allows when asked. Without this the engine drops downloads in silence.
void KeepDownloads(QWebEngineProfile* profile, std::function<QString()> folder, DownloadDone done);

// The user's download folder as the desktop names it.
QString UserDownloadFolder();
// A notice beside the windows of where a download went, which leaves the game running; one
// notice for the downloads that end while it is up.
void ShowDownloadNotice(const QString& path, bool complete);

} // namespace browser

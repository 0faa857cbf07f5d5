#pragma once

#include <QDir>
#include <QString>
#include <functional>

class QWebEngineProfile;

namespace browser {

// Where a download went: its full path, and whether all of it arrived.
using DownloadDone = std::function<void(const QString& path, bool complete)>;

// Saves every download that a page of `profile` starts into `folder()` (made when missing), under
// a name that replaces no file there, and calls `done` when it ends. Without this the engine
// drops downloads in silence.
void KeepDownloads(QWebEngineProfile* profile, std::function<QString()> folder, DownloadDone done);

// The user's download folder, and a notice beside the windows of where a download went, which
// leaves the game running.
QString UserDownloadFolder();
void ShowDownloadNotice(const QString& path, bool complete);

// `suggested` as a plain file name in `folder`, numbered "name (1).ext", "name (2).ext", ...
// past the names already taken there or in `reserved`.
QString UniqueFileName(const QDir& folder, const QString& suggested,
                       const QStringList& reserved = {});

} // namespace browser

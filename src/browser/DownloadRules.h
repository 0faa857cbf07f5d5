#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// Where a page's download lands, and under what name: plain rules on names and folders, apart
// from the engine.
namespace browser {

// The engine writes a download under its final name with this suffix until all of it arrived
// (Qt WebEngine's, not the ".crdownload" of Chromium's own browser).
inline constexpr char TemporarySuffix[] = ".download";
// The most bytes that one file name may take on the file systems downloads land on.
inline constexpr int MaxNameBytes = 255;

// `suggested` as a file name that any file system takes, Windows' included (a download folder
// may be a Windows drive on any system), and that shows as what it is: no invisible formatting
// (direction overrides, zero-width characters), the dot's look-alikes replaced by "_", no
// folders of the page's choosing, control characters
// and the characters Windows forbids replaced by "_", no trailing dots and blanks (Windows drops
// them, so "x." would be "x"), "_" before a device name ("CON", "nul.txt"), and a name of its own
// where nothing or only an extension is left ("download.txt").
QString SafeFileName(const QString& suggested);

// `name` cut to `maxBytes` bytes of UTF-8 at most, in whole characters, keeping its extension.
QString FitFileName(const QString& name, int maxBytes);

// `suggested`, made safe, as a name in `folder` that takes no name already there, numbered
// "name (1).ext", "name (2).ext", ... past them. Names compare without regard to case, as on
// the file systems that ignore it; a link counts as taken whether it leads anywhere or not; and
// so does a name whose temporary form is taken, or is the temporary form of a download under
// way. `reserved` holds the paths of downloads under way. The name and its temporary form fit
// the limit of one file name.
QString UniqueFileName(const QDir& folder, const QString& suggested,
                       const QStringList& reserved = {});

// The download folder of a freedesktop.org desktop: the XDG_DOWNLOAD_DIR variable of the
// environment (`fromEnvironment`) first, then that of the user-dirs.dirs file (its text), each
// with a leading "$HOME" read as `home`. A value that is relative, or that is the home folder
// itself, is passed over, as desktop browsers do; `home`/Downloads when nothing is left.
QString XdgDownloadFolder(const QString& home, const QString& fromEnvironment,
                          const QString& userDirsFile);

} // namespace browser

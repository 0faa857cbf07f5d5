/*
 * Gathers the home path, the environment's setting and the user's directory configuration, and
 * leaves working out the download folder to XdgDownloadFolder.
 */
#include "DownloadRules.h"
#include "Downloads.h"

#include <QFile>
#include <QStandardPaths>

namespace browser {

QString UserDownloadFolder() {
    QFile userDirs(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QStringLiteral("/user-dirs.dirs"));
    // A file that is missing or cannot be opened passes on as empty text, not as an error.
    const QString fileText =
        userDirs.open(QIODevice::ReadOnly) ? QString::fromUtf8(userDirs.readAll()) : QString();
    return XdgDownloadFolder(QDir::homePath(), qEnvironmentVariable("XDG_DOWNLOAD_DIR"), fileText);
}

} // namespace browser

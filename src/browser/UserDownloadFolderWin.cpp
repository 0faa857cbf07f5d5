#include "Downloads.h"

#include <QStandardPaths>

namespace browser {

// The shell's own Downloads folder.
QString UserDownloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

} // namespace browser

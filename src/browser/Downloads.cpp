#include "Downloads.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace browser {

QString UserDownloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void ShowDownloadNotice(const QString& path, bool complete) {
    auto* box = new QMessageBox(
        QMessageBox::Information,
        complete ? QStringLiteral("下载完成") : QStringLiteral("下载失败"),
        (complete ? QStringLiteral("文件已保存到：\n%1") : QStringLiteral("文件未能保存：\n%1"))
            .arg(QDir::toNativeSeparators(path)),
        QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("DownloadNotice"));
    box->show();
}

QString UniqueFileName(const QDir& folder, const QString& suggested, const QStringList& reserved) {
    QString name = QFileInfo(suggested).fileName(); // no folders of the page's choosing
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("download"));
    const auto taken = [&](const QString& candidate) {
        return reserved.contains(folder.filePath(candidate)) ||
               QFileInfo::exists(folder.filePath(candidate));
    };
    if (!taken(name))
        return name;
    // "archive.tar.gz" numbers as "archive (1).tar.gz".
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

void KeepDownloads(QWebEngineProfile* profile, std::function<QString()> folder, DownloadDone done) {
    // One keeper per profile: a later call takes the earlier one's place.
    const QString keeperName = QStringLiteral("DownloadKeeper");
    delete profile->findChild<QObject*>(keeperName, Qt::FindDirectChildrenOnly);
    auto* keeper = new QObject(profile);
    keeper->setObjectName(keeperName);
    // The paths of downloads still under way, which a second download of the same name must
    // not take.
    auto inFlight = std::make_shared<QStringList>();
    QObject::connect(
        profile, &QWebEngineProfile::downloadRequested, keeper,
        [folder = std::move(folder), done = std::move(done),
         inFlight](QWebEngineDownloadRequest* download) {
            const QDir target(folder());
            if (!target.mkpath(QStringLiteral("."))) {
                download->cancel();
                done(target.path(), false);
                return;
            }
            const QString name = UniqueFileName(target, download->downloadFileName(), *inFlight);
            const QString path = target.filePath(name);
            inFlight->append(path);
            download->setDownloadDirectory(target.path());
            download->setDownloadFileName(name);
            QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download,
                             [download, path, done, inFlight] {
                                 inFlight->removeAll(path);
                                 done(path, download->state() ==
                                                QWebEngineDownloadRequest::DownloadCompleted);
                             });
            download->accept();
        });
}

} // namespace browser

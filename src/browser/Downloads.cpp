#include "Downloads.h"

#include "DownloadRules.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace browser {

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
            // The page's own name: the engine's downloadFileName() is already numbered against
            // its default folder, which need not be this one.
            const QString name = UniqueFileName(target, download->suggestedFileName(), *inFlight);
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

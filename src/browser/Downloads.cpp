#include "Downloads.h"

#include "DownloadRules.h"
#include "EngineApi.h"
#include "LogFile.h"
#include "PageDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace browser {

void ShowDownloadNotice(const QString& path, bool complete) {
    // Downloads that end while the notice is up are told in the same one, not a window each.
    static QPointer<QMessageBox> box;
    static QStringList saved, failed;
    if (!box) {
        saved.clear();
        failed.clear();
        box = new QMessageBox(QMessageBox::Information, QString(), QString(), QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("DownloadNotice"));
    }
    (complete ? saved : failed).append(QDir::toNativeSeparators(path));
    box->setWindowTitle(saved.isEmpty() ? QStringLiteral("下载失败") : QStringLiteral("下载完成"));
    QStringList parts;
    if (!saved.isEmpty())
        parts << QStringLiteral("文件已保存到：\n") + saved.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        parts << QStringLiteral("文件未能保存：\n") + failed.join(QLatin1Char('\n'));
    box->setText(parts.join(QStringLiteral("\n\n")));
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
            // One a press of the player's on the page; more only as the player allows. A
            // download whose page is gone, or is none of the program's pages with the player's
            // questions (the hidden page behind a window that opened no window), was asked for
            // by nobody the player can answer: it is not saved.
            auto* page = dynamic_cast<DialogPage*>(PageOfDownload(download));
            if (!page) {
                text::Log(u"downloads: refused a download whose page is gone or unknown");
                download->cancel();
                return;
            }
            if (!page->AllowDownload()) {
                download->cancel();
                return;
            }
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

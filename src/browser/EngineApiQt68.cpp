// The engine's interface from Qt 6.8 on.
#include "EngineApi.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEnginePermission>
#include <QWebEngineProfile>

namespace browser {

namespace {

PageFeature FeatureOf(QWebEnginePermission::PermissionType type) {
    using Type = QWebEnginePermission::PermissionType;
    switch (type) {
    case Type::Notifications:
        return PageFeature::Notifications;
    case Type::Geolocation:
        return PageFeature::Location;
    case Type::MediaAudioCapture:
        return PageFeature::Microphone;
    case Type::MediaVideoCapture:
        return PageFeature::Camera;
    case Type::MediaAudioVideoCapture:
        return PageFeature::MicrophoneAndCamera;
    case Type::MouseLock:
        return PageFeature::PointerLock;
    default:
        return PageFeature::Other;
    }
}

} // namespace

void AnswerPermissions(QWebEnginePage* page,
                       std::function<void(PageFeature, const QUrl&, PermissionAnswerer)> decide) {
    QObject::connect(page, &QWebEnginePage::permissionRequested, page,
                     [decide = std::move(decide)](QWebEnginePermission permission) {
                         // The permission holds its page weakly: granting it once the page has
                         // gone does nothing.
                         decide(FeatureOf(permission.permissionType()), permission.origin(),
                                [permission](bool granted) mutable {
                                    if (!permission.isValid())
                                        return;
                                    if (granted)
                                        permission.grant();
                                    else
                                        permission.deny();
                                });
                     });
}

void ForgetGrants(QWebEngineProfile* profile) {
    for (QWebEnginePermission permission : profile->listAllPermissions())
        permission.reset();
}

void PrepareProfile(QWebEngineProfile* profile) {
    // A profile on disk would store every answer for its site by default.
    profile->setPersistentPermissionsPolicy(
        QWebEngineProfile::PersistentPermissionsPolicy::AskEveryTime);
}

void ClearHttpCache(QWebEngineProfile* profile, int longestMs) {
    // The engine empties the cache and then starts its network anew, the cookies read again from
    // disk; the cache is empty once it says so.
    QEventLoop done;
    QObject::connect(profile, &QWebEngineProfile::clearHttpCacheCompleted, &done,
                     &QEventLoop::quit);
    QTimer::singleShot(longestMs, &done, &QEventLoop::quit);
    profile->clearHttpCache();
    done.exec(QEventLoop::ExcludeUserInputEvents);
}

QWebEnginePage* PageOfDownload(QWebEngineDownloadRequest* download) {
    return download->page();
}

} // namespace browser

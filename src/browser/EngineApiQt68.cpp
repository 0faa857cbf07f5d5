// The engine's interface from Qt 6.8 on.
#include "EngineApi.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEnginePermission>
#include <QWebEngineProfile>
#include <vector>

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

// What the engine was told to grant this session, for the profile of the page told: the
// request itself, which names the document's frame that a profile asking every time keeps the
// grant for.
struct Grant {
    QPointer<QWebEngineProfile> profile;
    QWebEnginePermission permission;
};
std::vector<Grant>& Grants() {
    static std::vector<Grant> grants;
    return grants;
}

} // namespace

void AnswerPermissions(QWebEnginePage* page,
                       std::function<void(PageFeature, const QUrl&, PermissionAnswerer)> decide) {
    QObject::connect(page, &QWebEnginePage::permissionRequested, page,
                     [page, decide = std::move(decide)](QWebEnginePermission permission) {
                         // The permission holds its page weakly: granting it once the page has
                         // gone does nothing.
                         decide(FeatureOf(permission.permissionType()), permission.origin(),
                                [permission, profile = QPointer<QWebEngineProfile>(
                                                 page->profile())](bool granted) mutable {
                                    if (!permission.isValid())
                                        return;
                                    if (granted) {
                                        permission.grant();
                                        Grants().push_back({profile, permission});
                                    } else {
                                        permission.deny();
                                    }
                                });
                     });
}

void ForgetGrants(QWebEngineProfile* profile) {
    // What the profile keeps, and what it was told this session, which a profile that asks
    // every time holds for the session without listing it.
    for (QWebEnginePermission permission : profile->listAllPermissions())
        permission.reset();
    std::erase_if(Grants(), [profile](Grant& grant) {
        if (grant.profile && grant.profile != profile)
            return false;
        if (grant.profile && grant.permission.isValid())
            grant.permission.reset();
        return true;
    });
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

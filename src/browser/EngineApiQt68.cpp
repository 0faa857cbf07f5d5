// The engine's interface from Qt 6.8 on.
#include "EngineApi.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEnginePermission>
#include <QWebEngineProfile>

namespace browser {

void AnswerPermissions(QWebEnginePage* page, std::function<bool(PageFeature)> allow) {
    QObject::connect(page, &QWebEnginePage::permissionRequested, page,
                     [allow = std::move(allow)](QWebEnginePermission permission) {
                         const PageFeature asked =
                             permission.permissionType() ==
                                     QWebEnginePermission::PermissionType::MouseLock
                                 ? PageFeature::PointerLock
                                 : PageFeature::Other;
                         if (allow(asked))
                             permission.grant();
                         else
                             permission.deny();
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

} // namespace browser

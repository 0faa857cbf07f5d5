// The engine's interface before Qt 6.8.
#include "EngineApi.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace browser {

void AnswerPermissions(QWebEnginePage* page, std::function<bool(PageFeature)> allow) {
    QObject::connect(
        page, &QWebEnginePage::featurePermissionRequested, page,
        [page, allow = std::move(allow)](const QUrl& origin, QWebEnginePage::Feature feature) {
            const PageFeature asked = feature == QWebEnginePage::MouseLock
                                          ? PageFeature::PointerLock
                                          : PageFeature::Other;
            page->setFeaturePermission(origin, feature,
                                       allow(asked) ? QWebEnginePage::PermissionGrantedByUser
                                                    : QWebEnginePage::PermissionDeniedByUser);
        });
}

void PrepareProfile(QWebEngineProfile*) {
    // This engine keeps no answers.
}

void ClearHttpCache(QWebEngineProfile* profile, int) {
    // Nothing tells when the cache is empty here; the cookies are left alone.
    profile->clearHttpCache();
}

} // namespace browser

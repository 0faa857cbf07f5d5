// The engine's interface before Qt 6.8.
#include "EngineApi.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace browser {

namespace {

PageFeature FeatureOf(QWebEnginePage::Feature feature) {
    switch (feature) {
    case QWebEnginePage::Notifications:
        return PageFeature::Notifications;
    case QWebEnginePage::Geolocation:
        return PageFeature::Location;
    case QWebEnginePage::MediaAudioCapture:
        return PageFeature::Microphone;
    case QWebEnginePage::MediaVideoCapture:
        return PageFeature::Camera;
    case QWebEnginePage::MediaAudioVideoCapture:
        return PageFeature::MicrophoneAndCamera;
    case QWebEnginePage::MouseLock:
        return PageFeature::PointerLock;
    default:
        return PageFeature::Other;
    }
}

} // namespace

void AnswerPermissions(QWebEnginePage* page,
                       std::function<void(PageFeature, const QUrl&, PermissionAnswerer)> decide) {
    QObject::connect(
        page, &QWebEnginePage::featurePermissionRequested, page,
        [page, decide = std::move(decide)](const QUrl& origin, QWebEnginePage::Feature feature) {
            decide(FeatureOf(feature), origin,
                   [page = QPointer<QWebEnginePage>(page), origin, feature](bool granted) {
                       if (page)
                           page->setFeaturePermission(origin, feature,
                                                      granted
                                                          ? QWebEnginePage::PermissionGrantedByUser
                                                          : QWebEnginePage::PermissionDeniedByUser);
                   });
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

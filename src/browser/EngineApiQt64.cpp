// The engine's interface before Qt 6.8.
#include "EngineApi.h"

#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <vector>

namespace browser {

namespace {

// Features without a case of their own become Other, so `decide` is still asked about them and can
// answer.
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

// What this engine was told to grant and keeps for the profile's session, with the page told.
struct Grant {
    QPointer<QWebEngineProfile> profile;
    QPointer<QWebEnginePage> page;
    QUrl origin;
    QWebEnginePage::Feature feature;
};
std::vector<Grant>& Grants() {
    static std::vector<Grant> grants;
    return grants;
}

} // namespace

void AnswerPermissions(QWebEnginePage* page,
                       std::function<void(PageFeature, const QUrl&, PermissionAnswerer)> decide) {
    QObject::connect(
        page, &QWebEnginePage::featurePermissionRequested, page,
        [page, decide = std::move(decide)](const QUrl& origin, QWebEnginePage::Feature feature) {
            decide(FeatureOf(feature), origin,
                   [page = QPointer<QWebEnginePage>(page), origin, feature](bool granted) {
                       if (!page)
                           return;
                       page->setFeaturePermission(origin, feature,
                                                  granted ? QWebEnginePage::PermissionGrantedByUser
                                                          : QWebEnginePage::PermissionDeniedByUser);
                       // The engine keeps these for the profile; the others hold for the one
                       // request.
                       if (granted && (feature == QWebEnginePage::Notifications ||
                                       feature == QWebEnginePage::Geolocation))
                           Grants().push_back({page->profile(), page, origin, feature});
                   });
        });
}

void ForgetGrants(QWebEngineProfile* profile) {
    // Any page of the profile takes the profile's grant back, the page told or another.
    QWebEnginePage* any = nullptr;
    for (const Grant& grant : Grants())
        if (grant.profile == profile && grant.page)
            any = grant.page;
    std::erase_if(Grants(), [profile, any](const Grant& grant) {
        if (grant.profile != profile)
            return !grant.profile; // another's, kept while it lives
        if (QWebEnginePage* page = grant.page ? grant.page.data() : any)
            page->setFeaturePermission(grant.origin, grant.feature,
                                       QWebEnginePage::PermissionUnknown);
        return true;
    });
}

void PrepareProfile(QWebEngineProfile*) {
    // This engine keeps no answers.
}

// The time limit is ignored and the call returns at once, so the cache may still be emptying
// afterwards.
void ClearHttpCache(QWebEngineProfile* profile, int) {
    // Nothing tells when the cache is empty here; the cookies are left alone.
    profile->clearHttpCache();
}

namespace {

// The request's own data, which the engine keeps behind a pointer that derived classes may read.
struct DownloadData : QWebEngineDownloadRequest {
    static constexpr auto Pointer = &DownloadData::d_ptr;
};

// Whether the engine knows the page of `download`. This engine reads a download's page through
// its client of that page without looking whether there is one: asked for the page of a download
// that came after its page went, it ends the process. The client is kept three pointers after
// the data's pointer back to the request (which a guarded pointer to the profile's adapter, two
// pointers, follows); a layout other than that is taken as knowing no page.
bool KnowsPage(const QWebEngineDownloadRequest* download) {
    const auto* words = static_cast<const void* const*>(
        static_cast<const void*>((download->*DownloadData::Pointer).data()));
    // Of the data's 29 pointers' room, the back pointer is the 26th.
    constexpr int LastBackPointer = 25;
    for (int i = 0; i <= LastBackPointer; ++i) {
        if (words[i] != download)
            continue;
        const bool adapterGuarded = words[i + 1] && words[i + 2];
        return adapterGuarded && words[i + 3];
    }
    return false;
}

} // namespace

QWebEnginePage* PageOfDownload(QWebEngineDownloadRequest* download) {
    return KnowsPage(download) ? download->page() : nullptr;
}

} // namespace browser

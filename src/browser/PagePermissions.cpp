/*
 * Decides requests from the arguments alone, keeping no state. DecidePermission settles pointer
 * lock first, then refuses other sites and features the player is not asked about, and only then
 * looks at the remembered answer. RememberedKeys gives the names such an answer is kept under, and
 * PermissionQuestion the heading to show when the result is Ask.
 */
#include "PagePermissions.h"

namespace browser {

namespace {

bool AskedOfThePlayer(PageFeature feature) {
    // Without a default label, a compiler can warn here when PageFeature grows; a value not listed
    // falls to false and is denied.
    switch (feature) {
    case PageFeature::Notifications:
    case PageFeature::Location:
    case PageFeature::Microphone:
    case PageFeature::Camera:
    case PageFeature::MicrophoneAndCamera:
        return true;
    case PageFeature::PointerLock:
    case PageFeature::Other:
        break;
    }
    return false;
}

} // namespace

PermissionAnswer DecidePermission(PageFeature feature, bool ownSite,
                                  const std::optional<bool>& remembered, bool pointerLock) {
    if (feature == PageFeature::PointerLock)
        return pointerLock ? PermissionAnswer::Grant : PermissionAnswer::Deny;
    if (!ownSite || !AskedOfThePlayer(feature))
        return PermissionAnswer::Deny;
    if (!remembered)
        return PermissionAnswer::Ask;
    return *remembered ? PermissionAnswer::Grant : PermissionAnswer::Deny;
}

QStringList RememberedKeys(PageFeature feature) {
    switch (feature) {
    case PageFeature::Notifications:
        return {QStringLiteral("notifications")};
    case PageFeature::Location:
        return {QStringLiteral("location")};
    case PageFeature::Microphone:
        return {QStringLiteral("microphone")};
    case PageFeature::Camera:
        return {QStringLiteral("camera")};
    case PageFeature::MicrophoneAndCamera:
        // Reuses the single features' names, so an answer kept under both also serves a later
        // request for either one alone.
        return {QStringLiteral("microphone"), QStringLiteral("camera")};
    case PageFeature::PointerLock:
    case PageFeature::Other:
        break;
    }
    return {};
}

QString PermissionQuestion(PageFeature feature, const QString& site) {
    switch (feature) {
    case PageFeature::Notifications:
        return site + QStringLiteral(" 想向你发送通知");
    case PageFeature::Location:
        return site + QStringLiteral(" 想知道你的位置");
    case PageFeature::Microphone:
        return site + QStringLiteral(" 想使用你的麦克风");
    case PageFeature::Camera:
        return site + QStringLiteral(" 想使用你的摄像头");
    case PageFeature::MicrophoneAndCamera:
        return site + QStringLiteral(" 想使用你的麦克风和摄像头");
    case PageFeature::PointerLock:
    case PageFeature::Other:
        break;
    }
    // Only features for which DecidePermission never returns Ask end here.
    return site;
}

} // namespace browser

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a page may ask to use, and who decides: the player, for the client's own sites and the
// windows they open; nobody else gets anything.
namespace browser {

// What a page asks for, as far as the program tells requests apart.
enum class PageFeature {
    Notifications,
    Location,
    Microphone,
    Camera,
    MicrophoneAndCamera,
    PointerLock, // the window decides, not the player
    Other,       // the screen, the clipboard, fonts, whatever comes next: never
};

// How a request is answered.
enum class PermissionAnswer { Grant, Deny, Ask };

// The answer to `feature` asked by a document of a site that is the client's own (`ownSite`),
// given what the player answered for that site before (`remembered`, for the one feature or,
// for the microphone and the camera together, both kept answers: see RememberedKeys) and
// whether the window lets the mouse be locked.
PermissionAnswer DecidePermission(PageFeature feature, bool ownSite,
                                  const std::optional<bool>& remembered, bool pointerLock);

// The names under which a site's answer for `feature` is kept: one each, two for the microphone
// and the camera together (an answer to both is kept for each). Empty for what is never kept.
QStringList RememberedKeys(PageFeature feature);

// The question's heading, naming the site ("game.example 想使用你的麦克风").
QString PermissionQuestion(PageFeature feature, const QString& site);

} // namespace browser

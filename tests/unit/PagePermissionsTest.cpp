#include "PagePermissions.h"
#include "SitePermissions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using browser::PageFeature;
using browser::PermissionAnswer;

TEST(DecidePermission, ThePlayerAnswersForTheClientsSitesOnlyAndOnlyOnce) {
    const std::optional<bool> none, yes = true, no = false;
    const struct {
        PageFeature feature;
        bool own;
        std::optional<bool> remembered;
        bool pointerLock;
        PermissionAnswer expected;
    } cases[] = {
        {PageFeature::Microphone, true, none, false, PermissionAnswer::Ask},
        {PageFeature::Microphone, true, yes, false, PermissionAnswer::Grant},
        {PageFeature::Microphone, true, no, false, PermissionAnswer::Deny},
        {PageFeature::MicrophoneAndCamera, true, none, false, PermissionAnswer::Ask},
        {PageFeature::Camera, true, none, false, PermissionAnswer::Ask},
        {PageFeature::Notifications, true, yes, false, PermissionAnswer::Grant},
        {PageFeature::Location, true, none, false, PermissionAnswer::Ask},
        // Another site: refused, whatever was answered for a site of the same name elsewhere.
        {PageFeature::Microphone, false, none, false, PermissionAnswer::Deny},
        {PageFeature::Notifications, false, yes, false, PermissionAnswer::Deny},
        // The screen, the clipboard and the like: never, never asked.
        {PageFeature::Other, true, none, false, PermissionAnswer::Deny},
        {PageFeature::Other, true, yes, true, PermissionAnswer::Deny},
        // The mouse lock is the window's to give, on any site.
        {PageFeature::PointerLock, false, none, true, PermissionAnswer::Grant},
        {PageFeature::PointerLock, true, yes, false, PermissionAnswer::Deny},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::DecidePermission(c.feature, c.own, c.remembered, c.pointerLock),
                  c.expected)
            << int(c.feature) << " own " << c.own << " pointer lock " << c.pointerLock;
}

TEST(PermissionQuestion, NamesTheSiteAndWhatItWants) {
    EXPECT_EQ(browser::PermissionQuestion(PageFeature::Microphone, QStringLiteral("game.example")),
              QStringLiteral("game.example 想使用你的麦克风"));
    EXPECT_EQ(browser::PermissionQuestion(PageFeature::MicrophoneAndCamera, QStringLiteral("a.b")),
              QStringLiteral("a.b 想使用你的麦克风和摄像头"));
    EXPECT_TRUE(browser::RememberedKeys(PageFeature::Other).isEmpty());
    EXPECT_TRUE(browser::RememberedKeys(PageFeature::PointerLock).isEmpty());
}

// Kept per site and per feature, in a file that a new store over it reads back; the
// microphone and the camera asked together are answered from both kept answers.
TEST(SitePermissions, AnswersAreKeptPerSiteAndFeatureAndCanBeForgotten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("profile/permissions.ini"));
    const QString game = QStringLiteral("https://game.example"),
                  other = QStringLiteral("https://game.example:8443");
    const QStringList both = browser::RememberedKeys(PageFeature::MicrophoneAndCamera);
    {
        browser::SitePermissions store(file);
        EXPECT_EQ(store.Answer(game, {QStringLiteral("microphone")}), std::nullopt);
        store.Remember(game, {QStringLiteral("microphone")}, true);
        store.Remember(other, {QStringLiteral("microphone")}, false);
    }
    browser::SitePermissions store(file); // the next start
    EXPECT_EQ(store.Answer(game, {QStringLiteral("microphone")}), std::optional<bool>(true));
    EXPECT_EQ(store.Answer(other, {QStringLiteral("microphone")}), std::optional<bool>(false));
    EXPECT_EQ(store.Answer(game, {QStringLiteral("location")}), std::nullopt);
    EXPECT_EQ(store.Answer(game, both), std::nullopt); // the camera never answered
    store.Remember(game, {QStringLiteral("camera")}, false);
    EXPECT_EQ(store.Answer(game, both), std::optional<bool>(false)); // one refused: refused
    store.Remember(game, both, true);
    EXPECT_EQ(store.Answer(game, both), std::optional<bool>(true));
    EXPECT_EQ(store.Answer(game, {QStringLiteral("camera")}), std::optional<bool>(true));

    store.Forget();
    EXPECT_EQ(store.Answer(game, {QStringLiteral("microphone")}), std::nullopt);
    EXPECT_EQ(store.Answer(other, {QStringLiteral("microphone")}), std::nullopt);

    // A profile that keeps nothing on disk keeps no answers either.
    browser::SitePermissions nowhere{QString()};
    nowhere.Remember(game, {QStringLiteral("microphone")}, true);
    EXPECT_EQ(nowhere.Answer(game, {QStringLiteral("microphone")}), std::nullopt);
}

} // namespace

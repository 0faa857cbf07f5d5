/*
 * Checks which window messages the launcher and the game take for themselves. Each filter gets a
 * message, a flag that may already be set, and a host that it asks about the state of the keyboard
 * and window. Fake hosts stand in for the real windows: their answers are plain fields, and the
 * game's also records the actions asked of it. The cases run with the flag coming in both false
 * and true, because leaving it alone and setting it to false are different results.
 */
#include "GameFilter.h"
#include "LauncherFilter.h"
#include "Messages.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// These are only compared, never followed: no object exists at either address.
QObject* const InBrowser = reinterpret_cast<QObject*>(0x10);
QObject* const Elsewhere = reinterpret_cast<QObject*>(0x20);

// With up set, the message is still a key-down one, but carries the release bit in its last field.
// A real key-up message is written out in full in the cases that need it.
MessageRecord Key(unsigned key, QObject* target = InBrowser, bool up = false) {
    return {target, msg::WM_KEYDOWN, key, up ? msg::KeyUpBit : 0u};
}

class FakeLauncherHost : public launcher::FilterHost {
public:
    // Off unless a case sets it.
    bool ctrl = false;
    bool CtrlDown() const override { return ctrl; }
    bool InsideBrowser(QObject* target) const override { return target == InBrowser; }
};

// Ctrl+N is taken wherever it is aimed, but the right button and context menu messages only inside
// the browser. The letter, Ctrl and the absence of the release bit are all needed: Ctrl+M, a plain
// N and a released N pass.
TEST(LauncherFilter, SwallowsCtrlNAndTheRightButtonGroupInsideTheBrowser) {
    struct Case {
        const char* name;
        MessageRecord msg;
        bool ctrl;
        bool handled;
    };
    const std::vector<Case> cases = {
        {"Ctrl+N", Key(msg::KeyN), true, true},
        {"Ctrl+N outside the browser", Key(msg::KeyN, Elsewhere), true, true},
        {"N without Ctrl", Key(msg::KeyN), false, false},
        {"Ctrl+N released", Key(msg::KeyN, InBrowser, true), true, false},
        {"Ctrl+M", Key(0x4D), true, false},
        {"N as a key-up message", {InBrowser, msg::WM_KEYUP, msg::KeyN, 0}, true, false},
        {"context menu in the page", {InBrowser, msg::WM_CONTEXTMENU, 0, 0}, false, true},
        {"right press in the page", {InBrowser, msg::WM_RBUTTONDOWN, 0, 0}, false, true},
        {"right double click in the page", {InBrowser, msg::WM_RBUTTONDBLCLK, 0, 0}, false, true},
        {"non-client right press", {InBrowser, msg::WM_NCRBUTTONDOWN, 0, 0}, false, true},
        {"non-client right double click", {InBrowser, msg::WM_NCRBUTTONDBLCLK, 0, 0}, false, true},
        {"right press on the launcher itself",
         {Elsewhere, msg::WM_RBUTTONDOWN, 0, 0},
         false,
         false},
        {"context menu on the launcher itself",
         {Elsewhere, msg::WM_CONTEXTMENU, 0, 0},
         false,
         false},
        {"F5", Key(msg::VK_F5), false, false},
        {"F9", Key(msg::VK_F9), false, false},
    };
    for (const Case& c : cases) {
        // The host is built anew for each case, so Ctrl does not carry over to the next.
        FakeLauncherHost host;
        host.ctrl = c.ctrl;
        bool handled = false;
        launcher::FilterMessage(c.msg, handled, host);
        EXPECT_EQ(handled, c.handled) << c.name;
        // A flag that came in true must stay true even for messages the filter has no interest in.
        // The first call alone could not tell "left alone" from "set to false".
        handled = true; // every other case keeps the value it came with
        launcher::FilterMessage(c.msg, handled, host);
        EXPECT_TRUE(handled) << c.name;
    }
}

// Starts out as a running game in a visible window, so a test changes only the field it is about.
class FakeGameHost : public game::FilterHost {
public:
    bool ctrl = false;
    bool started = true;
    bool visible = true;
    // Keeps the actions in order, so a comparison also catches an extra or repeated one.
    std::vector<std::string> calls;

    bool CtrlDown() const override { return ctrl; }
    bool GameStarted() const override { return started; }
    bool WindowVisible() const override { return visible; }
    void RefreshGame() override { calls.push_back("refresh"); }
    void HideToTray() override { calls.push_back("hide"); }
    void RestoreFromTray() override { calls.push_back("restore"); }
    // Any text but the expected one is recorded as "?", which makes the comparison of calls fail.
    void DebugOutput(std::u16string_view line) override {
        calls.push_back("debug:" + std::string(line == u"调试" ? "调试" : "?"));
    }
};

// An empty list of calls is a check as well: the filter must then ask nothing of the host.
struct GameCase {
    const char* name;
    MessageRecord msg;
    std::optional<bool> handled; // nothing: keeps the value it came with
    std::vector<std::string> calls;
};

// Each case twice, `handled` coming in false and true, as the slot may hand it over either way.
void RunGameCases(const FakeGameHost& prototype, const std::vector<GameCase>& cases) {
    for (const GameCase& c : cases) {
        for (const bool before : {false, true}) {
            // A fresh copy for each run starts with no recorded calls, so the second pass cannot
            // see those of the first.
            FakeGameHost host = prototype;
            bool handled = before;
            game::FilterMessage(c.msg, handled, host);
            // Without an expected value, the flag must equal what came in, whichever of the two it
            // was.
            EXPECT_EQ(handled, c.handled.value_or(before)) << c.name << ", coming in " << before;
            EXPECT_EQ(host.calls, c.calls) << c.name;
        }
    }
}

// Unlike the launcher's filter, this one sets the flag to false for a key-down it does not use,
// even if it came in true. Releases, right button messages and system commands leave the flag as
// it was; a system command also writes a debug line. The hot keys work outside the page as well.
TEST(GameFilter, KeyDownsAreLeftToDeliveryUnlessAHotKeyTakesThem) {
    RunGameCases(FakeGameHost{},
                 {
                     {"letter in the page", Key('A'), false, {}},
                     {"letter outside the page", Key('A', Elsewhere), false, {}},
                     {"Backspace", Key(msg::VK_BACK), false, {}},
                     {"Enter", Key(msg::VK_RETURN), false, {}},
                     {"Escape", Key(msg::VK_ESCAPE), false, {}},
                     {"F5 refreshes", Key(msg::VK_F5), true, {"refresh"}},
                     {"F5 outside the page too", Key(msg::VK_F5, Elsewhere), true, {"refresh"}},
                     {"F9 hides a shown window", Key(msg::VK_F9), true, {"hide"}},
                     {"N without Ctrl", Key(msg::KeyN), false, {}},
                     {"a key release", {InBrowser, msg::WM_KEYUP, 'A', msg::KeyUpBit}, {}, {}},
                     {"F5 released", {InBrowser, msg::WM_KEYUP, msg::VK_F5, msg::KeyUpBit}, {}, {}},
                     {"right press passes", {InBrowser, msg::WM_RBUTTONDOWN, 0, 0}, {}, {}},
                     {"context menu passes", {InBrowser, msg::WM_CONTEXTMENU, 0, 0}, {}, {}},
                     {"system command writes its line",
                      {Elsewhere, msg::WM_SYSCOMMAND, 0xF020, 0},
                      {},
                      {"debug:调试"}},
                 });
}

// With the release bit set, Ctrl+N is not swallowed, but as it is still a key-down message the
// flag becomes false rather than staying as it was. Ctrl does not stop F5 from refreshing.
TEST(GameFilter, CtrlNIsSwallowed) {
    FakeGameHost ctrl;
    ctrl.ctrl = true;
    RunGameCases(ctrl,
                 {
                     {"Ctrl+N", Key(msg::KeyN), true, {}},
                     {"Ctrl+N outside the page", Key(msg::KeyN, Elsewhere), true, {}},
                     {"Ctrl+N with the release bit", Key(msg::KeyN, InBrowser, true), false, {}},
                     {"Ctrl+A", Key('A'), false, {}},
                     {"Ctrl+F5 still refreshes", Key(msg::VK_F5), true, {"refresh"}},
                 });
}

// F9 hides a visible window and restores a hidden one, but only once a game has started. Before
// that it is treated like an ordinary key: the flag becomes false and the host is asked for
// nothing. F5 does not depend on a started game.
TEST(GameFilter, F9DependsOnTheGame) {
    FakeGameHost hidden;
    hidden.visible = false;
    RunGameCases(hidden, {{"F9 restores a hidden window", Key(msg::VK_F9), true, {"restore"}}});
    FakeGameHost notStarted;
    // The window is still marked as visible, so only the missing game can keep F9 from hiding it.
    notStarted.started = false;
    RunGameCases(notStarted,
                 {
                     {"F9 before the first game changes nothing", Key(msg::VK_F9), false, {}},
                     {"F5 still refreshes", Key(msg::VK_F5), true, {"refresh"}},
                 });
}

} // namespace

#include "GameFilter.h"
#include "LauncherFilter.h"
#include "Messages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

QObject* const InBrowser = reinterpret_cast<QObject*>(0x10);
QObject* const Elsewhere = reinterpret_cast<QObject*>(0x20);

MessageRecord Key(unsigned key, QObject* target = InBrowser, bool up = false) {
    return {target, msg::WM_KEYDOWN, key, up ? msg::KeyUpBit : 0u};
}

class FakeLauncherHost : public launcher::FilterHost {
public:
    bool ctrl = false;
    bool CtrlDown() const override { return ctrl; }
    bool InsideBrowser(QObject* target) const override { return target == InBrowser; }
};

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
        FakeLauncherHost host;
        host.ctrl = c.ctrl;
        bool handled = false;
        launcher::FilterMessage(c.msg, handled, host);
        EXPECT_EQ(handled, c.handled) << c.name;
        handled = true; // every other case keeps the value it came with
        launcher::FilterMessage(c.msg, handled, host);
        EXPECT_TRUE(handled) << c.name;
    }
}

class FakeGameHost : public game::FilterHost {
public:
    bool ctrl = false;
    bool browser = true;
    bool busy = false;
    bool started = true;
    bool visible = true;
    int queriesFailing = 0;
    int queries = 0;
    void* activeObject = reinterpret_cast<void*>(0x99);
    std::vector<std::string> calls;

    bool CtrlDown() const override { return ctrl; }
    bool BrowserExists() const override { return browser; }
    bool IsDialogMessage(const MessageRecord& msg) override {
        calls.push_back("dialog");
        return msg.target == InBrowser;
    }
    bool BrowserBusy() const override { return busy; }
    void* QueryInPlaceActiveObject() override {
        ++queries;
        if (queriesFailing > 0) {
            --queriesFailing;
            return nullptr;
        }
        return activeObject;
    }
    void TranslateAccelerator(void* object, const MessageRecord& msg) override {
        EXPECT_EQ(object, activeObject);
        calls.push_back("accelerator:" + std::to_string(msg.wParam));
    }
    bool GameStarted() const override { return started; }
    bool WindowVisible() const override { return visible; }
    void RefreshGame() override { calls.push_back("refresh"); }
    void HideToTray() override { calls.push_back("hide"); }
    void RestoreFromTray() override { calls.push_back("restore"); }
    void DebugOutput(std::u16string_view line) override {
        calls.push_back("debug:" + std::string(line == u"调试" ? "调试" : "?"));
    }
};

struct GameCase {
    const char* name;
    MessageRecord msg;
    bool handled;
    std::vector<std::string> calls;
};

void RunGameCases(FakeGameHost prototype, const std::vector<GameCase>& cases) {
    for (const GameCase& c : cases) {
        FakeGameHost host = prototype;
        void* cache = nullptr;
        bool handled = false;
        game::FilterMessage(c.msg, handled, host, cache);
        EXPECT_EQ(handled, c.handled) << c.name;
        EXPECT_EQ(host.calls, c.calls) << c.name;
    }
}

TEST(GameFilter, KeyDownsGoThroughDialogAndAcceleratorRouting) {
    const std::string a = "accelerator:";
    RunGameCases(
        FakeGameHost{},
        {
            {"letter in the page", Key('A'), true, {"dialog", a + "65"}},
            {"letter outside the page", Key('A', Elsewhere), false, {"dialog"}},
            {"Backspace is never translated", Key(msg::VK_BACK), true, {"dialog"}},
            {"Left is never translated", Key(msg::VK_LEFT), true, {"dialog"}},
            {"Right is never translated", Key(msg::VK_RIGHT), true, {"dialog"}},
            {"Up is translated", Key(msg::VK_UP), true, {"dialog", a + "38"}},
            {"Enter ends unhandled", Key(msg::VK_RETURN), false, {"dialog", a + "13"}},
            {"Escape ends unhandled", Key(msg::VK_ESCAPE), false, {"dialog", a + "27"}},
            {"Enter outside the page", Key(msg::VK_RETURN, Elsewhere), false, {"dialog"}},
            {"F5 refreshes", Key(msg::VK_F5), true, {"dialog", a + "116", "refresh"}},
            {"F5 outside the page too", Key(msg::VK_F5, Elsewhere), true, {"dialog", "refresh"}},
            {"F9 hides a shown window", Key(msg::VK_F9), true, {"dialog", a + "120", "hide"}},
            {"N without Ctrl is routed like any key", Key(msg::KeyN), true, {"dialog", a + "78"}},
            {"a key release is not a key-down",
             {InBrowser, msg::WM_KEYUP, 'A', msg::KeyUpBit},
             false,
             {}},
            {"right press passes", {InBrowser, msg::WM_RBUTTONDOWN, 0, 0}, false, {}},
            {"context menu passes", {InBrowser, msg::WM_CONTEXTMENU, 0, 0}, false, {}},
            {"system command writes its line",
             {Elsewhere, msg::WM_SYSCOMMAND, 0xF020, 0},
             false,
             {"debug:调试"}},
        });
}

TEST(GameFilter, CtrlNIsSwallowedAndNeverOfferedToTheBrowser) {
    FakeGameHost ctrl;
    ctrl.ctrl = true;
    RunGameCases(ctrl, {
                           {"Ctrl+N", Key(msg::KeyN), true, {}},
                           {"Ctrl+N outside the page", Key(msg::KeyN, Elsewhere), true, {}},
                           {"Ctrl+N released",
                            Key(msg::KeyN, InBrowser, true),
                            true,
                            {"dialog", "accelerator:78"}},
                           {"Ctrl+A is routed", Key('A'), true, {"dialog", "accelerator:65"}},
                       });
}

TEST(GameFilter, HotKeysDependOnTheGame) {
    FakeGameHost hidden;
    hidden.visible = false;
    RunGameCases(
        hidden,
        {{"F9 restores a hidden window", Key(msg::VK_F9, Elsewhere), true, {"dialog", "restore"}}});
    FakeGameHost notStarted;
    notStarted.started = false;
    RunGameCases(
        notStarted,
        {
            {"F9 before the first game changes nothing",
             Key(msg::VK_F9, Elsewhere),
             false,
             {"dialog"}},
            {"F9 before the first game, in the page",
             Key(msg::VK_F9),
             true,
             {"dialog", "accelerator:120"}},
            {"F5 still refreshes", Key(msg::VK_F5, Elsewhere), true, {"dialog", "refresh"}},
        });
}

TEST(GameFilter, BusyBrowserAndMissingBrowser) {
    FakeGameHost busy;
    busy.busy = true;
    RunGameCases(busy, {
                           {"no accelerator while busy", Key('A'), true, {"dialog"}},
                           {"F5 while busy", Key(msg::VK_F5), true, {"dialog", "refresh"}},
                       });
    FakeGameHost gone;
    gone.browser = false;
    RunGameCases(gone, {
                           {"no browser: unhandled", Key('A'), false, {}},
                           {"no browser: F5 still", Key(msg::VK_F5), true, {"refresh"}},
                       });
}

TEST(GameFilter, ActiveObjectIsFetchedOnceAndRetriedWhileTheQueryFails) {
    FakeGameHost host;
    host.queriesFailing = 2;
    void* cache = nullptr;
    bool handled = false;
    game::FilterMessage(Key('A'), handled, host, cache);
    EXPECT_EQ(cache, nullptr);
    game::FilterMessage(Key('B'), handled, host, cache);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"dialog", "dialog"})); // nothing to translate
    game::FilterMessage(Key('C'), handled, host, cache);
    EXPECT_EQ(cache, host.activeObject);
    game::FilterMessage(Key('D'), handled, host, cache);
    game::FilterMessage(Key('E', Elsewhere), handled, host, cache); // not routed: no query
    EXPECT_EQ(host.queries, 3);
    EXPECT_EQ(host.calls.back(), "dialog");
    // While busy the object is neither fetched nor used.
    FakeGameHost busy;
    busy.busy = true;
    void* empty = nullptr;
    game::FilterMessage(Key('A'), handled, busy, empty);
    EXPECT_EQ(busy.queries, 0);
}

} // namespace

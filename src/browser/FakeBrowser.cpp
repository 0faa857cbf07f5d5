/*
 * Navigating here only records the request; the location moves and the window's handlers run once
 * the test calls CompleteNavigation.
 */
#include "FakeBrowser.h"

#include <QTimer>
#include <stdexcept>

namespace browser {

void FakeBrowser::Navigate(const std::u16string& url) {
    // A failing navigation leaves no entry in calls and skips onNavigate: with 2 set, the third is
    // the first recorded.
    if (failingNavigations > 0) {
        --failingNavigations;
        throw std::runtime_error("navigation failed");
    }
    calls.push_back(u"navigate:" + url);
    if (onNavigate)
        onNavigate();
}

void FakeBrowser::Stop() {
    calls.push_back(u"stop");
}

void FakeBrowser::Release(std::function<void()> released) {
    calls.push_back(u"release");
    // Runs from the event loop, after Release has returned; if this widget is destroyed first, the
    // callback never runs.
    if (released)
        QTimer::singleShot(0, this, std::move(released));
}

void FakeBrowser::CompleteNavigation(const std::u16string& url, bool topLevel,
                                     const std::u16string& requester) {
    // A frame's completion keeps the old location but still raises both events below.
    if (topLevel)
        location = url;
    RaiseNavigateComplete2(url, {topLevel, requester});
    RaiseDocumentComplete();
}

} // namespace browser

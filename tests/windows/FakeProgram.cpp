// The program with a stand-in browser, for Windows builds against a Qt without its browser
// engine (Qt for mingw-w64): every navigation completes a moment after it is asked for, and the
// page paints its address, so the windows, their bridges, the tray and the keys run as they do
// in the program. Not shipped; the Windows tests under Wine drive it.
#include "CommandLine.h"
#include "FakeBrowser.h"
#include "LauncherSurface.h"
#include "ProcessSetup.h"
#include "Startup.h"
#include "TApplication.h"
#include "UrlCacheWinInet.h"

#include <QPainter>
#include <QTimer>

namespace {

class LoopbackPage : public browser::FakeBrowser {
public:
    explicit LoopbackPage(QWidget* parent) : FakeBrowser(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void Navigate(const std::u16string& url) override {
        FakeBrowser::Navigate(url);
        title = url;
        const int navigation = ++m_navigations;
        QTimer::singleShot(50, this, [this, url, navigation] {
            if (navigation != m_navigations)
                return; // stopped, or another navigation went ahead
            CompleteNavigation(url);
            update();
        });
    }
    void Stop() override {
        FakeBrowser::Stop();
        ++m_navigations;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x20, 0x40, 0x60));
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::TextWordWrap,
                         QString::fromStdU16String(location));
    }

private:
    int m_navigations = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<std::string> answer = CommandLineAnswer(argc, argv)) {
        PrintAnswer(*answer);
        return 0;
    }
    RaiseDescriptorLimit();
    TApplication app(argc, argv);
    OpenProgramLog("stand-in browser");
    StartupOptions options = DesktopOptions(
        launcher::DefaultEndpoints(), [](QWidget* parent) { return new LoopbackPage(parent); });
    options.launcher.clearUrlCache = [] {
        desktop::WinInetUrlCache cache;
        desktop::ClearUrlCache(cache);
    };
    options.launcher.surface = PrepareLauncherSurface();
    return RunApplication(app, std::move(options));
}

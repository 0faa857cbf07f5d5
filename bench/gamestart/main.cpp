// Starting a game of the demo site whose one picture arrives four seconds late, in the real
// program beside a bare QWebEngineView that goes straight to the same page, each on the same
// drawing path: the default one (the engine with the GPU, composited through OpenGL) and the
// software one (`--disable-gpu`, for the program and the bare view alike). In one run:
//   - from the navigation (a server link on the start page; a "jumpto" to the launcher's bridge
//     with a game-page address) to the game page's first paint in the game window; the baseline
//     from its load to its first paint (goal: within 1.10 x);
//   - how often the page and its picture were fetched (goal: once each);
//   - the memory (proportional set size, process tree) with the game running, and its parts by
//     process: the browser process (the program or the bare view), the renderers, the GPU
//     process, the others (goals: within 1.05 x on the default path, 1.03 x on the software one).
// The kinds run in turns; each figure is the median of its runs, each ratio's minimum, median and
// maximum are over the ratios within the rounds.
//   bench_gamestart [rounds]                   run the comparison (5 rounds unless told)
//   bench_gamestart link|jumpto|bare [--disable-gpu]   (internal) one run
#include "DemoRuns.h"
#include "DemoServer.h"
#include "LoopbackClient.h"
#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "ProcessMeasure.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using bench::Evaluate;
using bench::WaitFor;

const QString GamePage = QStringLiteral("/playgame_slow.html");
const QString Picture = QStringLiteral("/game/emblem.png");

// Milliseconds since the epoch, on the clock that a page's performance.timeOrigin is on.
double EpochMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

void Report(const char* what, double value) {
    std::printf("%s %.3f\n", what, value);
    std::fflush(stdout);
}

// When `page` first painted its document, in epoch milliseconds; 0 until it has.
double FirstPaint(QWebEnginePage* page) {
    return Evaluate(page, QStringLiteral("(p => p ? performance.timeOrigin + p.startTime : 0)("
                                         "performance.getEntriesByName('first-paint')[0])"))
        .toDouble();
}

bool PictureShown(QWebEnginePage* page) {
    return Evaluate(page, QStringLiteral("(i => !!i && i.naturalWidth > 0)("
                                         "document.getElementById('art'))"))
        .toBool();
}

// With the game page on the screen: its first paint, the fetches, and a window for sampling
// the memory.
void Finish(QWebEnginePage* page, const DemoServer& site, double navigated) {
    double painted = 0;
    WaitFor([&] { return (painted = FirstPaint(page)) > 0; });
    Report("paint", painted - navigated);
    WaitFor([&] { return PictureShown(page); });
    Report("page-fetches", site.Requests().count(GamePage));
    Report("picture-fetches", site.Requests().count(Picture));
    WaitFor([] { return false; }, 1500); // let the game settle
    Report("sample", 0);
    WaitFor([] { return false; }, 500);
    Report("sampled", 0);
}

int RunProgram(int argc, char** argv, bool byJumpto) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    StartupOptions options = bench::DemoSiteOptions(site);
    const std::u16string origin = site.Origin().toStdU16String();
    // The bridge servers on their usual ports, or the next free ones up.
    QTimer::singleShot(0, [&] {
        auto* launcher = static_cast<TForm1*>(Form1);
        QWebEnginePage* start =
            static_cast<browser::WebEngineBrowser*>(launcher->WebBrowser1())->View()->page();
        WaitFor([&] { return site.Requests().contains(QStringLiteral("/portal/portal.css")); });
        WaitFor([] { return false; }, 1000); // let the start page settle
        double navigated = EpochMs();
        LoopbackClient bridge; // open until the game shows, as a page's connection would be
        if (byJumpto) {
            bridge.Connect(LauncherBridgePort);
            bridge.Send(Utf16(u"check"));
            bridge.Receive(7);
            navigated = EpochMs();
            // The command drops its address's first 18 characters, as a load-game address's.
            bridge.Send(Utf16(u"jumpto#client://loadgame|" + origin + GamePage.toStdU16String()));
        } else {
            start->runJavaScript(QStringLiteral("document.getElementById('server5').click()"));
        }
        WaitFor([] { return Form2->isVisible(); });
        Finish(static_cast<browser::WebEngineBrowser*>(static_cast<TForm2*>(Form2)->WebBrowser1())
                   ->View()
                   ->page(),
               site, navigated);
        app.exit(0);
    });
    return RunApplication(app, std::move(options));
}

int RunBare(int argc, char** argv, bool software) {
    bench::PrepareBareEngine(software);
    QApplication app(argc, argv);
    browser::ChooseEngineFlags(); // the engine's flags as the program sets them
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    QWebEngineView view;
    view.resize(1440, 810);
    view.show();
    const double navigated = EpochMs();
    view.load(QUrl(site.Origin() + GamePage));
    Finish(view.page(), site, navigated);
    return 0;
}

struct Run {
    double paintMs = 0;
    double pageFetches = 0;
    double pictureFetches = 0;
    double peakMib = 0;
    double peakMibBy[int(bench::Role::Count)] = {};
};

Run Measure(const QStringList& arguments, const QString& self) {
    const bench::ChildRun child = bench::RunAndSample(self, arguments);
    Run run;
    for (const QByteArray& line : child.output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        const double value = parts.value(1).toDouble();
        if (parts.value(0) == "paint")
            run.paintMs = value;
        else if (parts.value(0) == "page-fetches")
            run.pageFetches = value;
        else if (parts.value(0) == "picture-fetches")
            run.pictureFetches = value;
    }
    run.peakMib = double(child.peakKib) / 1024.0;
    for (int role = 0; role < int(bench::Role::Count); ++role)
        run.peakMibBy[role] = double(child.peakKibBy[role]) / 1024.0;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc >= 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "link" || mode == "jumpto")
        return RunProgram(argc, argv, mode == "jumpto");
    if (mode == "bare")
        return RunBare(argc, argv, argc > 2 && QByteArray(argv[2]) == "--disable-gpu");
    QElapsedTimer started;
    started.start();
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Each drawing path, the program's and the bare view's alike: the default one (the engine
    // with the GPU, composited through OpenGL) and the software one (`--disable-gpu`).
    struct Kind {
        const char* name;
        QStringList arguments;
    };
    const QString software = QStringLiteral("--disable-gpu");
    const std::vector<Kind> kinds = {
        {"server link", {QStringLiteral("link")}},
        {"jumpto", {QStringLiteral("jumpto")}},
        {"bare view", {QStringLiteral("bare")}},
        {"server link, software", {QStringLiteral("link"), software}},
        {"bare view, software", {QStringLiteral("bare"), software}},
    };
    enum { Link, Jumpto, Bare, LinkSoftware, BareSoftware };
    std::vector<std::vector<Run>> runs(kinds.size());
    for (int i = 0; i < rounds; ++i)
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const std::size_t kind = (std::size_t(i) + k) % kinds.size(); // who goes first rotates
            runs[kind].push_back(Measure(kinds[kind].arguments, app.applicationFilePath()));
        }
    const auto column = [&](int kind, const auto& field) {
        return bench::MedianOf(runs[kind], field);
    };
    const auto ratios = [&](int kind, int baseline, const auto& field) {
        return bench::RatioRange(runs[kind], runs[baseline], field);
    };
    const auto most = [&](int kind, double Run::*field) {
        double m = 0;
        for (const Run& r : runs[kind])
            m = std::max(m, r.*field);
        return m;
    };
    const auto paint = [](const Run& r) { return r.paintMs; };
    const auto memory = [](const Run& r) { return r.peakMib; };
    std::printf("%d rounds; each figure the median, each ratio min / median / max\n", rounds);
    std::printf("%-44s %10s %10s   %s\n", "", "program", "bare view", "ratio");
    for (const auto& [kind, baseline] : {std::pair{Link, Bare}, std::pair{Jumpto, Bare},
                                         std::pair{LinkSoftware, BareSoftware}}) {
        std::printf("%s to the game's first paint\n", kinds[kind].name);
        std::printf("  %-42s %8.0fms %8.0fms   %s\n", "time", column(kind, paint),
                    column(baseline, paint), ratios(kind, baseline, paint).constData());
        std::printf("  %-42s %4.0f / %-3.0f %4.0f / %-3.0f\n", "most fetches of the page / its picture",
                    most(kind, &Run::pageFetches), most(kind, &Run::pictureFetches),
                    most(baseline, &Run::pageFetches), most(baseline, &Run::pictureFetches));
        std::printf("  %-42s %7.1fMiB %7.1fMiB   %s\n", "memory, game running (PSS)",
                    column(kind, memory), column(baseline, memory),
                    ratios(kind, baseline, memory).constData());
        for (int role = 0; role < int(bench::Role::Count); ++role) {
            const auto part = [role](const Run& r) { return r.peakMibBy[role]; };
            std::printf("    %-40s %7.1fMiB %7.1fMiB\n", bench::RoleNames[role], column(kind, part),
                        column(baseline, part));
        }
    }
    bench::PrintOwnCpu(started);
    return 0;
}

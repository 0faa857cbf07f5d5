// Start-up of the real program beside a minimal Qt WebEngine window, in one run:
//   - process start to the launcher shown with its first blank page complete (the baseline: a
//     window of the launcher's size, 1127 x 621, with one QWebEngineView showing about:blank;
//     on software OpenGL a first frame costs in proportion to the window);
//   - the "client://loadgame|" navigation to the game window shown (goal: under 50 ms);
//   - the peak memory (proportional set size) summed over the process and its children, while
//     each shows the demo start page, and its parts by process (browser, renderers, GPU, others).
// Each on the same drawing path as the other: the default one, and the software one
// (`--disable-gpu`, for the program and the baseline alike).
// They run in turns, so that a machine that slows down or speeds up meanwhile weighs on all
// alike; each ratio's minimum, median and maximum are over the ratios within the rounds, each
// figure the median of the runs.
//   bench_startup [rounds]                          run the comparison (9 rounds unless told)
//   bench_startup program|baseline [--disable-gpu]  (internal) one run
#include "DemoRuns.h"
#include "DemoServer.h"
#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "ProcessMeasure.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

namespace {

using bench::MonotonicNs;
using bench::WaitFor;

void Report(const char* what, long long value) {
    std::printf("%s %lld\n", what, value);
    std::fflush(stdout);
}

class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void()> onShow) : m_onShow(std::move(onShow)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            m_onShow();
        return false;
    }

private:
    std::function<void()> m_onShow;
};

int RunProgram(int argc, char** argv) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    Report("app", MonotonicNs());
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    StartupOptions options = bench::DemoSiteOptions(site);
    options.launcher.surface = PrepareLauncherSurface();
    // The first turn of the event loop: the windows are built and the launcher shown.
    QTimer::singleShot(0, [] { Report("loop", MonotonicNs()); });
    const std::u16string origin = site.Origin().toStdU16String();
    LauncherBridgePort = 0; // any free port
    GameBridgePort = 0;
    QTimer::singleShot(0, [&] {
        WaitFor([] { return Form1 && Form1->isVisible() && !FirstBlankPending; });
        Report("blank", MonotonicNs());
        WaitFor([&] { return site.Requests().contains(QStringLiteral("/portal/portal.css")); });

        WaitFor([] { return false; }, 1500); // let the start page settle
        Report("sample", MonotonicNs());
        WaitFor([] { return false; }, 500);
        Report("sampled", MonotonicNs());
        // The moment the game window is shown, as its show event reports it.
        long long shown = 0;
        ShowWatcher watcher([&] { shown = MonotonicNs(); });
        Form2->installEventFilter(&watcher);
        const long long start = MonotonicNs();
        static_cast<TForm1*>(Form1)->WebBrowser1()->Navigate(u"client://loadgame|" + origin +
                                                             u"/game/demo.html");
        WaitFor([&] { return shown != 0; });
        Report("handoff", shown - start);
        app.exit(0);
    });
    return RunApplication(app, std::move(options));
}

int RunBaseline(int argc, char** argv) {
    bench::PrepareBareEngine(argc > 2 && QByteArray(argv[2]) == "--disable-gpu");
    QApplication app(argc, argv);
    Report("app", MonotonicNs());
    browser::ChooseEngineFlags(); // the engine's flags as the program sets them
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    QWebEngineView view;
    view.resize(1127, 621); // the launcher's window
    view.show();
    QTimer::singleShot(0, [] { Report("loop", MonotonicNs()); });
    bool blank = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&] { blank = true; });
    view.load(QUrl(QStringLiteral("about:blank")));
    WaitFor([&] { return blank; });
    Report("blank", MonotonicNs());
    view.load(QUrl(site.Origin() + QStringLiteral("/portal/start.html")));
    WaitFor([&] { return site.Requests().contains(QStringLiteral("/portal/portal.css")); });
    WaitFor([] { return false; }, 1500);
    Report("sample", MonotonicNs());
    WaitFor([] { return false; }, 500);
    Report("sampled", MonotonicNs());
    return 0;
}

struct Run {
    double appMs = 0;  // to the application object made
    double loopMs = 0; // to the event loop's first turn, the window shown
    double startupMs = 0;
    double handoffMs = 0;
    double peakMib = 0;
    double peakMibBy[int(bench::Role::Count)] = {};
};

Run Measure(const QStringList& arguments, const QString& self) {
    const long long spawned = MonotonicNs();
    const bench::ChildRun child = bench::RunAndSample(self, arguments);
    Run run;
    for (const QByteArray& line : child.output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        const double sinceSpawn = double(parts.value(1).toLongLong() - spawned) / 1e6;
        if (parts.value(0) == "app")
            run.appMs = sinceSpawn;
        if (parts.value(0) == "loop")
            run.loopMs = sinceSpawn;
        if (parts.value(0) == "blank")
            run.startupMs = sinceSpawn;
        if (parts.value(0) == "handoff")
            run.handoffMs = double(parts.value(1).toLongLong()) / 1e6;
    }
    run.peakMib = double(child.peakKib) / 1024.0;
    for (int role = 0; role < int(bench::Role::Count); ++role)
        run.peakMibBy[role] = double(child.peakKibBy[role]) / 1024.0;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc >= 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "program")
        return RunProgram(argc, argv);
    if (mode == "baseline")
        return RunBaseline(argc, argv);
    QElapsedTimer started;
    started.start();
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString software = QStringLiteral("--disable-gpu");
    const QStringList kinds[] = {{QStringLiteral("program")},
                                 {QStringLiteral("baseline")},
                                 {QStringLiteral("program"), software},
                                 {QStringLiteral("baseline"), software}};
    constexpr int Kinds = 4;
    std::vector<Run> runs[Kinds];
    for (int i = 0; i < rounds; ++i) {
        // Who goes first rotates too: the first of a round finds the caches a little colder.
        for (int k = 0; k < Kinds; ++k) {
            const int kind = (i + k) % Kinds;
            runs[kind].push_back(Measure(kinds[kind], app.applicationFilePath()));
        }
    }
    const auto column = [&](int kind, const auto& field) {
        return bench::MedianOf(runs[kind], field);
    };
    const auto ratios = [&](int kind, int baseline, const auto& field) {
        return bench::RatioRange(runs[kind], runs[baseline], field);
    };
    const struct {
        const char* name;
        double Run::*field;
        const char* unit;
    } rows[] = {{"start to the application object made", &Run::appMs, "ms"},
                {"start to the window shown, its loop running", &Run::loopMs, "ms"},
                {"start to first blank page shown", &Run::startupMs, "ms"},
                {"peak memory (PSS, process tree)", &Run::peakMib, "MiB"}};
    std::printf("%d rounds; each figure the median, each ratio min / median / max\n", rounds);
    for (const int program : {0, 2}) {
        const int baseline = program + 1;
        std::printf("%-44s %10s %10s  %s\n",
                    program == 0 ? "default drawing path" : "software drawing path (--disable-gpu)",
                    "program", "baseline", "ratio");
        for (const auto& row : rows) {
            const auto field = [&row](const Run& r) { return r.*row.field; };
            std::printf("%-44s %7.0f%-3s %7.0f%-3s  %s\n", row.name, column(program, field),
                        row.unit, column(baseline, field), row.unit,
                        ratios(program, baseline, field).constData());
        }
        for (int role = 0; role < int(bench::Role::Count); ++role) {
            const auto part = [role](const Run& r) { return r.peakMibBy[role]; };
            std::printf("  %-42s %7.1f%-3s %7.1f%-3s\n", bench::RoleNames[role],
                        column(program, part), "MiB", column(baseline, part), "MiB");
        }
        std::printf("%-44s %8.1fms %10s\n", "load-game navigation to game window shown",
                    column(program, [](const Run& r) { return r.handoffMs; }), "-");
    }
    bench::PrintOwnCpu(started);
    return 0;
}

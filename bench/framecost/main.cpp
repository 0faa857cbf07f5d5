// What the processor spends on a game's frames, and on a page that only waits with the focus in
// its text box (its caret blinking): in the program's game window, in a bare QWebEngineView of
// the same size with the same engine flags, and in Debian's Chromium in `--app` mode at the same
// size where it is installed (skipped, and said so, where it is not). All draw on the default
// path, the engine with the GPU, on whatever OpenGL the display has.
//   - the demo site's WebGL game (2000 sparks unless told), whose frames the page counts: the
//     processor time of each process tree per frame drawn, and the frames per second;
//   - the game's page with its chat box focused and nothing moving: the processor time a second.
// Each page tells the benchmark's own demo server once a second how many frames it drew, at what
// size and whether it has the focus (`?report`), so the three are measured alike. A run waits
// for its third report, then measures between reports `seconds` apart. The kinds run in turns;
// each figure is the median of its runs, each ratio's minimum, median and maximum are over the
// ratios within the rounds.
//   bench_framecost [rounds] [seconds] [sparks]   run the comparison (3 rounds, 10 s, 2000)
//   bench_framecost program <origin> <page>      (internal) the program, its game on <page>
//   bench_framecost bare <origin> <page> <w> <h> (internal) a bare view of that size
#include "DemoRuns.h"
#include "DemoServer.h"
#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "ProcessMeasure.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QUrlQuery>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

using bench::WaitFor;

constexpr int WarmUpReports = 3;
constexpr int StartLimitMs = 60000;

// The window takes the keyboard's focus, as the window a player has just opened has it; a
// display without a window manager gives it to no window of itself.
void TakeTheFocus(QWidget* window) {
    WaitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    window->activateWindow();
}

int RunProgram(int argc, char** argv, const QString& origin, const QString& page) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    const std::u16string site = origin.toStdU16String();
    StartupOptions options = ProgramOptions({site, site, site + u"/playgame_", site + u"/index"});
    LauncherBridgePort = 0; // any free port
    GameBridgePort = 0;
    QTimer::singleShot(0, [&] {
        WaitFor([] {
            return static_cast<TForm1*>(Form1)->WebBrowser1()->LocationURL().find(u"/portal/") !=
                   std::u16string::npos;
        });
        static_cast<TForm1*>(Form1)->WebBrowser1()->Navigate(u"client://loadgame|" + site +
                                                             page.toStdU16String());
        WaitFor([] { return Form2->isVisible(); });
        TakeTheFocus(Form2);
    });
    return RunApplication(app, std::move(options)); // until the benchmark ends it
}

int RunBare(int argc, char** argv, const QString& origin, const QString& page, QSize size) {
    bench::PrepareBareEngine(false);
    QApplication app(argc, argv);
    browser::ChooseEngineFlags(); // the engine's flags as the program sets them
    QWebEngineView view;
    view.resize(size);
    view.show();
    view.load(QUrl(origin + page));
    TakeTheFocus(&view);
    return app.exec(); // until the benchmark ends it
}

// What a page reported once.
struct Report {
    double frames = 0;
    double ms = 0;
    QSize size;
    bool focus = false;
};

std::optional<Report> ReportIn(const QString& target) {
    if (!target.startsWith(QLatin1String("/game/report.txt?")))
        return std::nullopt;
    const QUrlQuery query(target.mid(target.indexOf(QLatin1Char('?')) + 1));
    const QStringList size = query.queryItemValue(QStringLiteral("size")).split(QLatin1Char('x'));
    return Report{query.queryItemValue(QStringLiteral("frames")).toDouble(),
                  query.queryItemValue(QStringLiteral("ms")).toDouble(),
                  QSize(size.value(0).toInt(), size.value(1).toInt()),
                  query.queryItemValue(QStringLiteral("focus")) == QLatin1String("1")};
}

struct Run {
    bool measured = false;
    double cpuSeconds = 0;
    double cpuSecondsBy[int(bench::Role::Count)] = {};
    double frames = 0;
    double seconds = 0; // on the page's clock
    QSize size;
    bool focus = true; // all through
};

// Starts `program` with `arguments` and measures its tree between the page's reports: after
// the warm-up, for `seconds`.
Run Measure(const DemoServer& site, const QString& program, const QStringList& arguments,
            int seconds) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    const qsizetype seen = site.Targets().size();
    child.start(program, arguments);
    Run run;
    if (!child.waitForStarted())
        return run;
    int reports = 0;
    std::optional<Report> first;
    bench::TreeCpu start;
    auto next = [&, looked = seen]() mutable -> std::optional<Report> {
        while (looked < site.Targets().size())
            if (auto report = ReportIn(site.Targets().at(looked++)))
                return report;
        return std::nullopt;
    };
    WaitFor(
        [&] {
            while (const std::optional<Report> report = next()) {
                ++reports;
                if (reports == WarmUpReports) {
                    start = bench::CpuOfTree(child.processId());
                    first = report;
                } else if (first) {
                    run.focus = run.focus && report->focus;
                    if (report->ms - first->ms < seconds * 1000.0 - 500)
                        continue;
                    const bench::TreeCpu end = bench::CpuOfTree(child.processId());
                    run.cpuSeconds = end.seconds - start.seconds;
                    for (int role = 0; role < int(bench::Role::Count); ++role)
                        run.cpuSecondsBy[role] = end.secondsBy[role] - start.secondsBy[role];
                    run.frames = report->frames - first->frames;
                    run.seconds = (report->ms - first->ms) / 1000.0;
                    run.size = report->size;
                    run.measured = true;
                    return true;
                }
            }
            return child.state() == QProcess::NotRunning;
        },
        StartLimitMs + seconds * 1000);
    child.terminate(); // as the session's end ends the program
    if (!child.waitForFinished(15000)) {
        child.kill();
        child.waitForFinished();
    }
    return run;
}

QString ChromiumProgram() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Chromium as a player would start a web game in a window of its own, in a profile of its own.
// Its window is as big as `window`; the page inside it smaller by Chromium's frame.
QStringList ChromiumArguments(const QString& url, QSize window, const QString& profile) {
    QStringList arguments{QStringLiteral("--app=") + url,
                          QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
                          QStringLiteral("--window-position=0,0"),
                          QStringLiteral("--user-data-dir=") + profile,
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--password-store=basic"),
                          // WebGL on the display's OpenGL, as the program has it where that
                          // OpenGL is a software one.
                          QStringLiteral("--ignore-gpu-blocklist")};
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox"); // Chromium will not run as root otherwise
    return arguments;
}

double PerFrameMs(const Run& r) {
    return r.frames > 0 ? r.cpuSeconds * 1000.0 / r.frames : 0;
}

double PercentOfCore(const Run& r) {
    return r.seconds > 0 ? r.cpuSeconds * 100.0 / r.seconds : 0;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "program" && argc == 4)
        return RunProgram(argc, argv, QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]));
    if (mode == "bare" && argc == 6)
        return RunBare(argc, argv, QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]),
                       QSize(std::atoi(argv[4]), std::atoi(argv[5])));
    QElapsedTimer started;
    started.start();
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10;
    const QString sparks = QString::number(argc > 3 ? std::max(1, std::atoi(argv[3])) : 2000);
    const QString self = app.applicationFilePath();
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    const QString chromium = ChromiumProgram();
    if (chromium.isEmpty())
        std::printf("Chromium is not installed (Debian's package \"chromium\"): its column is "
                    "skipped\n");
    QTemporaryDir profile;

    struct Page {
        const char* name;
        QString address;
        bool frames; // measured per frame, else per second
    };
    const Page pages[] = {
        {"WebGL game", QStringLiteral("/game/webgl.html?sprites=%1&report").arg(sparks), true},
        {"idle page, caret blinking", QStringLiteral("/game/demo.html?report"), false},
    };
    enum { Program, Bare, Chromium, Kinds };
    const char* kindNames[] = {"program", "bare view", "Chromium"};
    const int kinds = chromium.isEmpty() ? Chromium : Kinds;
    std::vector<Run> runs[2][Kinds];
    QSize size[2];        // of the page in the game window, which the others take on
    QSize chromiumWindow; // the Chromium window that holds a page of that size
    for (int i = 0; i < rounds; ++i)
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < kinds; ++k) {
                // Who goes first rotates, but the program runs before the others take its size.
                const int kind = i == 0 ? k : (i + k) % kinds;
                QThread::msleep(1500); // what the last run left settles first
                Run run;
                if (kind == Program) {
                    run = Measure(site, self, {QStringLiteral("program"), site.Origin(),
                                               pages[p].address},
                                  seconds);
                    size[p] = run.size;
                } else if (kind == Bare) {
                    run = Measure(site, self,
                                  {QStringLiteral("bare"), site.Origin(), pages[p].address,
                                   QString::number(size[p].width()),
                                   QString::number(size[p].height())},
                                  seconds);
                } else {
                    const QString url = site.Origin() + pages[p].address;
                    if (!chromiumWindow.isValid())
                        chromiumWindow = size[p];
                    // Chromium's frame is learnt from the page's size in a first window.
                    for (int tries = 0; tries < 2; ++tries) {
                        QDir(profile.path()).removeRecursively();
                        run = Measure(site, chromium,
                                      ChromiumArguments(url, chromiumWindow, profile.path()),
                                      seconds);
                        if (!run.measured || run.size == size[p])
                            break;
                        chromiumWindow += size[p] - run.size;
                    }
                }
                runs[p][kind].push_back(run);
            }

    std::printf("%d rounds, each figure the median, each ratio min / median / max; page %dx%d\n",
                rounds, size[0].width(), size[0].height());
    for (int p = 0; p < 2; ++p) {
        const bool perFrame = pages[p].frames;
        const auto figure = [&](const Run& r) { return perFrame ? PerFrameMs(r) : PercentOfCore(r); };
        const auto median = [&](int kind, const auto& field) {
            std::vector<double> values;
            for (const Run& r : runs[p][kind])
                if (r.measured)
                    values.push_back(field(r));
            return bench::Median(values);
        };
        const auto ratio = [&](int kind, int baseline) {
            std::vector<double> values;
            for (int i = 0; i < rounds; ++i) {
                const Run& a = runs[p][kind][i];
                const Run& b = runs[p][baseline][i];
                if (a.measured && b.measured && figure(b) > 0)
                    values.push_back(figure(a) / figure(b));
            }
            return bench::Range(values);
        };
        std::printf("%s: %s\n", pages[p].name,
                    perFrame ? "processor time per frame (ms), process tree"
                             : "processor time (% of a core), process tree");
        for (int k = 0; k < kinds; ++k) {
            bool focused = true;
            bool sized = true;
            for (const Run& r : runs[p][k]) {
                focused = focused && r.focus;
                sized = sized && r.size == size[p];
            }
            std::printf("  %-10s %8.2f", kindNames[k], median(k, figure));
            if (perFrame)
                std::printf("  at %5.1f fps", median(k, [](const Run& r) {
                                return r.seconds > 0 ? r.frames / r.seconds : 0;
                            }));
            std::printf("  of it:");
            for (int role = 0; role < int(bench::Role::Count); ++role)
                std::printf(" %s %.2f", bench::RoleNames[role], median(k, [&](const Run& r) {
                                const double part = r.cpuSecondsBy[role];
                                return perFrame ? (r.frames > 0 ? part * 1000.0 / r.frames : 0)
                                                : (r.seconds > 0 ? part * 100.0 / r.seconds : 0);
                            }));
            std::printf("%s%s\n", focused ? "" : "  (the page lost the focus)",
                        sized ? "" : "  (the page at another size)");
        }
        std::printf("  program / bare view:   %s\n", ratio(Program, Bare).constData());
        if (kinds == Kinds) {
            std::printf("  program / Chromium:    %s\n", ratio(Program, Chromium).constData());
            std::printf("  bare view / Chromium:  %s\n", ratio(Bare, Chromium).constData());
        }
    }
    bench::PrintOwnCpu(started);
    return 0;
}

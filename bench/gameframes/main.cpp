// Frames per second of a game page drawing many sprites (the demo site's own game, drawn with a
// 2D canvas and with WebGL), in one run:
//   - in the program's game window beside a bare QWebEngineView of the same size with the same
//     engine flags (goal: at least 0.95 x of the bare view);
//   - in the program with the engine run without the GPU (`--disable-gpu`), beside the program
//     as it runs by default: what the default drawing path buys.
// Each run warms up, then counts the page's own frames for a while. The kinds run in turns; each
// figure is the median of its runs, each ratio's minimum, median and maximum are over the
// ratios within the rounds.
//   bench_gameframes [rounds] [sprites] [seconds]   run the comparison (5 rounds, 2000 sprites,
//                                                   frames counted for 8 s, unless told)
//   bench_gameframes program <draw> <sprites>            (internal) one run of the program
//   bench_gameframes bare <draw> <sprites> <width> <height>  (internal) one run of a bare view
#include "DemoRuns.h"
#include "DemoServer.h"
#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "ProcessMeasure.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

namespace {

using bench::Evaluate;
using bench::WaitFor;

constexpr int WarmUpMs = 2000;
// How long a run counts frames: the parent tells its runs through the environment.
const char* const CountVariable = "VARNEL_BENCH_COUNT_MS";
constexpr int DefaultCountMs = 8000;

QString GamePage(const QString& draw, const QString& sprites) {
    return QStringLiteral("/game/webgl.html?draw=%1&sprites=%2").arg(draw, sprites);
}

// Counts the frames of the game on `page` once it runs, and reports them with what it drew with
// and the size it drew at.
void CountFrames(QWebEnginePage* page) {
    WaitFor([&] { return Evaluate(page, QStringLiteral("!!window.game")).toBool(); });
    WaitFor([] { return false; }, WarmUpMs);
    const QString sample = QStringLiteral("[game.frames, performance.now()]");
    const QVariantList first = Evaluate(page, sample).toList();
    const int countMs = qEnvironmentVariableIntValue(CountVariable);
    WaitFor([] { return false; }, countMs > 0 ? countMs : DefaultCountMs);
    const QVariantList second = Evaluate(page, sample).toList();
    const double fps = (second.value(0).toDouble() - first.value(0).toDouble()) * 1000.0 /
                       (second.value(1).toDouble() - first.value(1).toDouble());
    const QVariantList size = Evaluate(page, QStringLiteral("[innerWidth, innerHeight]")).toList();
    std::printf("fps %.2f\nsize %d %d\napi %s\n", fps, size.value(0).toInt(), size.value(1).toInt(),
                qPrintable(Evaluate(page, QStringLiteral("game.api")).toString()));
    std::fflush(stdout);
}

int RunProgram(int argc, char** argv, const QString& page) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    StartupOptions options = bench::DemoSiteOptions(site);
    LauncherBridgePort = 0; // any free port
    GameBridgePort = 0;
    const std::u16string origin = site.Origin().toStdU16String();
    QTimer::singleShot(0, [&] {
        WaitFor([&] { return site.Requests().contains(QStringLiteral("/portal/portal.css")); });
        static_cast<TForm1*>(Form1)->WebBrowser1()->Navigate(u"client://loadgame|" + origin +
                                                             page.toStdU16String());
        WaitFor([] { return Form2->isVisible(); });
        CountFrames(
            static_cast<browser::WebEngineBrowser*>(static_cast<TForm2*>(Form2)->WebBrowser1())
                ->View()
                ->page());
        app.exit(0);
    });
    return RunApplication(app, std::move(options));
}

int RunBare(int argc, char** argv, const QString& page, QSize size) {
    return bench::RunBareView(argc, argv, page, size, [](QWebEnginePage* p) { CountFrames(p); });
}

struct Run {
    double fps = 0;
    QSize size;
    QByteArray api;
};

Run Measure(const QString& self, const QStringList& arguments, bool withoutGpu, int countMs) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CountVariable), QString::number(countMs));
    if (withoutGpu)
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                           (environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")) +
                            QStringLiteral(" --disable-gpu"))
                               .trimmed());
    const bench::ChildRun child = bench::RunAndSample(self, arguments, environment);
    Run run;
    for (const QByteArray& line : child.output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "fps")
            run.fps = parts.value(1).toDouble();
        else if (parts.value(0) == "size")
            run.size = QSize(parts.value(1).toInt(), parts.value(2).toInt());
        else if (parts.value(0) == "api")
            run.api = line.mid(4);
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "program" && argc == 4)
        return RunProgram(argc, argv,
                          GamePage(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3])));
    if (mode == "bare" && argc == 6)
        return RunBare(argc, argv,
                       GamePage(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3])),
                       QSize(std::atoi(argv[4]), std::atoi(argv[5])));
    QElapsedTimer started;
    started.start();
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString sprites = QString::number(argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000);
    const int countMs = argc > 3 ? std::max(1, std::atoi(argv[3])) * 1000 : DefaultCountMs;
    const QString self = app.applicationFilePath();

    enum { Program, Bare, WithoutGpu, Kinds };
    const QString draws[] = {QStringLiteral("canvas"), QStringLiteral("webgl")};
    std::vector<Run> runs[2][Kinds];
    QSize size; // of the game window's page, which the bare view takes on
    for (int i = 0; i < rounds; ++i)
        for (int d = 0; d < 2; ++d)
            for (int k = 0; k < Kinds; ++k) {
                // Who goes first rotates, but the program runs before the first bare view.
                const int kind = i == 0 ? k : (i + k) % Kinds;
                QStringList arguments{kind == Bare ? QStringLiteral("bare")
                                                   : QStringLiteral("program"),
                                      draws[d], sprites};
                if (kind == Bare)
                    arguments << QString::number(size.width()) << QString::number(size.height());
                // What the last run left (its engine's processes going down) settles first.
                QThread::msleep(1500);
                Run run = Measure(self, arguments, kind == WithoutGpu, countMs);
                if (kind == Program)
                    size = run.size;
                runs[d][kind].push_back(std::move(run));
            }

    const auto fps = [&](int d, int kind) {
        std::vector<double> values;
        for (const Run& r : runs[d][kind])
            values.push_back(r.fps);
        return bench::Median(values);
    };
    const auto ratio = [&](int d, int kind, int baseline) {
        std::vector<double> values;
        for (int i = 0; i < rounds; ++i)
            values.push_back(runs[d][kind][i].fps / std::max(runs[d][baseline][i].fps, 0.01));
        return bench::Range(values);
    };
    const auto label = [&](int d, int kind) {
        return QStringLiteral("%1, %2 sprites (%3)")
            .arg(d == 0 ? QStringLiteral("canvas page") : QStringLiteral("WebGL page"), sprites,
                 QString::fromLatin1(runs[d][kind].back().api))
            .toUtf8();
    };
    std::printf("page drawn at %dx%d, frames counted for %d s\n", size.width(), size.height(),
                countMs / 1000);
    for (int d = 0; d < 2; ++d) {
        std::printf("%s, program/bare view by round:", d == 0 ? "canvas" : "WebGL");
        for (int i = 0; i < rounds; ++i)
            std::printf(" %.2f (%.1f/%.1f)",
                        runs[d][Program][i].fps / std::max(runs[d][Bare][i].fps, 0.01),
                        runs[d][Program][i].fps, runs[d][Bare][i].fps);
        std::printf("\n");
    }
    std::printf("%-40s %10s %10s   %s\n", "", "program", "bare view", "ratio min / median / max");
    for (int d = 0; d < 2; ++d)
        std::printf("%-40s %6.1f fps %6.1f fps   %s\n", label(d, Program).constData(),
                    fps(d, Program), fps(d, Bare), ratio(d, Program, Bare).constData());
    std::printf("%-40s %10s %10s   %s\n", "", "default", "no GPU", "ratio min / median / max");
    for (int d = 0; d < 2; ++d)
        std::printf("%-40s %6.1f fps %6.1f fps   %s\n", label(d, WithoutGpu).constData(),
                    fps(d, Program), fps(d, WithoutGpu), ratio(d, Program, WithoutGpu).constData());
    bench::PrintOwnCpu(started);
    return 0;
}

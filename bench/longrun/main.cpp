// An hour of a WebGL game: the program's game window and a bare QWebEngineView of the same size
// with the engine flags the program chooses draw the demo's WebGL game side by side, while a
// plug-in-like client asks the game window's bridge "check" every 50 ms over TCP and the page
// asks its channel the same (the bare view's page has the same channel, answered at once by a
// stand-in). Once a sample period (a minute unless told) the benchmark weighs each process tree:
// private memory, proportional set size, descriptors and threads. At the end it prints the
// growth per hour of each (the slope of a least-squares line through the samples after the
// warm-up, and the difference between the second half's mean and the first's), beside the bare
// view's, and how each page's channel answered.
// Goal: the program's memory grows no more than the bare view's plus 5 MiB an hour.
//   bench_longrun [minutes] [sprites] [sample-seconds]   run it (60 minutes, 2000 sprites, a
//                                                        sample a minute, unless told)
//   bench_longrun program <sprites> <seconds>            (internal) the program's run
//   bench_longrun bare <sprites> <seconds> <width> <height>  (internal) the bare view's run
#include "ChannelSites.h"
#include "DemoRuns.h"
#include "DemoServer.h"
#include "MicroEnterForm.h"
#include "MicroGameForm.h"
#include "PageChannelHost.h"
#include "ProcessMeasure.h"
#include "Startup.h"
#include "TApplication.h"
#include "WebEngineBrowser.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using bench::Evaluate;
using bench::WaitFor;

QString GamePage(const QString& sprites) {
    return QStringLiteral("/game/webgl.html?draw=webgl&sprites=%1").arg(sprites);
}

// The page asks its channel "check" every 50 ms and counts the answers, the slowest and the
// errors (each with the second it last came).
const char* const AskingScript = R"(
window.asking = { asked: 0, answered: 0, failed: 0, slowest: 0, failures: {} };
const started = performance.now();
setInterval(() => {
  ++asking.asked;
  const sent = performance.now();
  const reply = varnelBridge.send('check');
  reply.then(r => { if (r.text === 'count:1') ++asking.answered; else ++asking.failed; },
             e => {
               ++asking.failed;
               asking.failures[e.message] = Math.round((performance.now() - started) / 1000);
             })
       .finally(() => { asking.slowest = Math.max(asking.slowest, performance.now() - sent); });
}, 50);
)";

void Print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Once the game runs on `page`: the page starts asking, and after `seconds` its figures are
// printed.
void RunGame(QWebEnginePage* page, int seconds) {
    WaitFor([&] { return Evaluate(page, QStringLiteral("!!window.game")).toBool(); });
    const QVariantList size = Evaluate(page, QStringLiteral("[innerWidth, innerHeight]")).toList();
    Print(QStringLiteral("size %1 %2").arg(size.value(0).toInt()).arg(size.value(1).toInt()));
    Evaluate(page, QString::fromLatin1(AskingScript));
    Print(QStringLiteral("running"));
    const QString sample = QStringLiteral("[game.frames, performance.now()]");
    const QVariantList first = Evaluate(page, sample).toList();
    WaitFor([] { return false; }, seconds * 1000);
    const QVariantList last = Evaluate(page, sample).toList();
    const QVariantList asking = Evaluate(page, QStringLiteral("[asking.asked, asking.answered, "
                                                              "asking.failed, asking.slowest, "
                                                              "JSON.stringify(asking.failures)]"))
                                    .toList();
    Print(QStringLiteral("fps %1\napi %2\nasked %3 %4 %5 %6 %7")
              .arg((last.value(0).toDouble() - first.value(0).toDouble()) * 1000.0 /
                       (last.value(1).toDouble() - first.value(1).toDouble()),
                   0, 'f', 2)
              .arg(Evaluate(page, QStringLiteral("game.api")).toString())
              .arg(asking.value(0).toLongLong())
              .arg(asking.value(1).toLongLong())
              .arg(asking.value(2).toLongLong())
              .arg(asking.value(3).toDouble(), 0, 'f', 0)
              .arg(asking.value(4).toString()));
}

// A port that nothing listens on now.
std::uint16_t FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

int RunProgram(int argc, char** argv, const QString& page, int seconds) {
    browser::PrepareEngine(argc, argv);
    TApplication app(argc, argv);
    DemoServer site(QDir(QStringLiteral(VARNEL_DEMO_DIR)));
    site.Listen();
    StartupOptions options = bench::DemoSiteOptions(site);
    LauncherBridgePort = 0;      // any free port
    GameBridgePort = FreePort(); // a known one, for the plug-in client
    const std::u16string origin = site.Origin().toStdU16String();
    QTimer::singleShot(0, [&] {
        WaitFor([&] { return site.Requests().contains(QStringLiteral("/portal/portal.css")); });
        static_cast<TForm1*>(Form1)->WebBrowser1()->Navigate(u"client://loadgame|" + origin +
                                                             page.toStdU16String());
        WaitFor([] { return Form2->isVisible(); });
        Print(QStringLiteral("port %1").arg(GameBridgePort));
        RunGame(static_cast<browser::WebEngineBrowser*>(static_cast<TForm2*>(Form2)->WebBrowser1())
                    ->View()
                    ->page(),
                seconds);
        app.exit(0);
    });
    return RunApplication(app, std::move(options));
}

// The bare view's page has the same channel, answered at once by a stand-in of the game
// window's bridge: what is left between the two is the program's, not the engine's transport.
int RunBare(int argc, char** argv, const QString& page, int seconds, QSize size) {
    return bench::RunBareView(
        argc, argv, page, size, [seconds](QWebEnginePage* p) { RunGame(p, seconds); },
        [](QWebEnginePage* p, const QString& origin) {
            browser::PageChannelHost::Install(
                p,
                [](const std::string&) {
                    return browser::PageAnswer{"count:1", u"count:1", false, std::nullopt};
                },
                std::make_shared<browser::ChannelSites>(QStringList{origin}),
                bridge::LongestMessage);
        });
}

// One side's child process, its lines read as they come.
class Side {
public:
    Side(const QString& self, const QStringList& arguments) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(self, arguments);
    }
    ~Side() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The words after `key` on the line that starts with it, waited for; nothing when the
    // process ended or `ms` passed without it.
    std::optional<QList<QByteArray>> Line(const QByteArray& key, int ms = 120000) {
        std::optional<QList<QByteArray>> found;
        WaitFor(
            [&] {
                for (const QByteArray& line : m_output.split('\n'))
                    if (line.startsWith(key + ' ') || line == key) {
                        found = line.split(' ').mid(1);
                        return true;
                    }
                return m_process.state() == QProcess::NotRunning;
            },
            ms);
        return found;
    }
    QString Ended() const {
        return QStringLiteral("%1, status %2, output: %3")
            .arg(m_process.errorString())
            .arg(m_process.exitCode())
            .arg(QString::fromUtf8(m_output));
    }
    qint64 Pid() const { return m_process.processId(); }
    bool Running() const { return m_process.state() == QProcess::Running; }
    bool Finish(int ms) {
        return WaitFor([&] { return m_process.state() == QProcess::NotRunning; }, ms);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// A plug-in in the game page: one connection to the game window's bridge, "check" (UTF-16, as
// the plug-in spoke) every 50 ms.
class PluginClient {
public:
    explicit PluginClient(quint16 port) : m_port(port) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            const QByteArray reply = m_socket.readAll();
            m_answered += reply.count("count:1");
        });
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Ask(); });
        m_timer.start(50);
    }
    long long Asked() const { return m_asked; }
    long long Answered() const { return m_answered; }

private:
    void Ask() {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            m_socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return;
        static const QString check = QStringLiteral("check");
        m_socket.write(reinterpret_cast<const char*>(check.utf16()), check.size() * 2);
        ++m_asked;
    }

    quint16 m_port;
    QTcpSocket m_socket;
    QTimer m_timer;
    long long m_asked = 0;
    long long m_answered = 0;
};

struct Sample {
    double minutes;
    bench::TreeUsage usage;
};

// Growth per hour of `value` over `samples`: a least-squares line's slope, and the second half's
// mean less the first half's over the time between the halves' middles.
template <typename Value>
std::pair<double, double> GrowthPerHour(const std::vector<Sample>& samples, Value value) {
    const std::size_t n = samples.size();
    if (n < 2)
        return {0, 0};
    double mt = 0, mv = 0;
    for (const Sample& s : samples) {
        mt += s.minutes / n;
        mv += value(s) / n;
    }
    double sxy = 0, sxx = 0;
    for (const Sample& s : samples) {
        sxy += (s.minutes - mt) * (value(s) - mv);
        sxx += (s.minutes - mt) * (s.minutes - mt);
    }
    const auto half = [&](std::size_t from, std::size_t to, auto of) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += of(samples[i]);
        return sum / double(to - from);
    };
    const auto minutes = [](const Sample& s) { return s.minutes; };
    const double halves = (half(n - n / 2, n, value) - half(0, n / 2, value)) /
                          (half(n - n / 2, n, minutes) - half(0, n / 2, minutes));
    return {sxy / sxx * 60.0, halves * 60.0};
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "program" && argc == 4)
        return RunProgram(argc, argv, GamePage(QString::fromLatin1(argv[2])), std::atoi(argv[3]));
    if (mode == "bare" && argc == 6)
        return RunBare(argc, argv, GamePage(QString::fromLatin1(argv[2])), std::atoi(argv[3]),
                       QSize(std::atoi(argv[4]), std::atoi(argv[5])));
    QElapsedTimer started;
    started.start();
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const QString sprites = QString::number(argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000);
    const int sampleSeconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;
    const QString self = app.applicationFilePath();
    // The warm-up is left out of the growth: the engines' caches and heaps fill first.
    const double warmUpMinutes = std::min(5.0, minutes / 4);
    const int seconds = static_cast<int>(minutes * 60);
    // The children outlive the sampling, so that none ends between the last two samples.
    const QString childSeconds = QString::number(seconds + 30);

    Side program(self, {QStringLiteral("program"), sprites, childSeconds});
    const QList<QByteArray> port = program.Line("port").value_or(QList<QByteArray>{});
    const QList<QByteArray> size = program.Line("size").value_or(QList<QByteArray>{});
    if (port.isEmpty() || size.size() != 2 || !program.Line("running")) {
        std::fprintf(stderr, "bench_longrun: the program's game did not start (%s)\n",
                     qPrintable(program.Ended()));
        return 1;
    }
    PluginClient plugin(static_cast<quint16>(port.value(0).toUInt()));
    Side bare(self, {QStringLiteral("bare"), sprites, childSeconds, QString::fromLatin1(size[0]),
                     QString::fromLatin1(size[1])});
    if (!bare.Line("running")) {
        std::fprintf(stderr, "bench_longrun: the bare view's game did not start (%s)\n",
                     qPrintable(bare.Ended()));
        return 1;
    }

    std::printf("page drawn at %sx%s, %s sprites, %.0f minutes, a sample every %d s\n",
                size[0].constData(), size[1].constData(), qPrintable(sprites), minutes,
                sampleSeconds);
    std::printf("%7s  %-38s  %-38s\n", "minute", "program: private/PSS MiB, fds, threads",
                "bare view: private/PSS MiB, fds, threads");
    std::vector<Sample> samples[2];
    QElapsedTimer clock;
    clock.start();
    while (program.Running() && bare.Running() && clock.elapsed() < seconds * 1000LL) {
        WaitFor([] { return false; }, sampleSeconds * 1000);
        const double at = double(clock.elapsed()) / 60000.0;
        const bench::TreeUsage usage[2] = {bench::UsageOfTree(program.Pid()),
                                           bench::UsageOfTree(bare.Pid())};
        if (!program.Running() || !bare.Running())
            break;
        std::printf("%7.1f ", at);
        for (int side = 0; side < 2; ++side) {
            std::printf(" %8.1f %8.1f %5lld %5lld          ", usage[side].privateKib / 1024.0,
                        usage[side].pssKib / 1024.0, usage[side].descriptors, usage[side].threads);
            if (at >= warmUpMinutes)
                samples[side].push_back({at, usage[side]});
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    const auto words = [](Side& side, const char* key, int ms) {
        return side.Line(key, ms).value_or(QList<QByteArray>{QByteArrayLiteral("-")});
    };
    const QList<QByteArray> asked[2] = {words(program, "asked", 90000),
                                        words(bare, "asked", 90000)};
    const QList<QByteArray> fps[2] = {words(program, "fps", 1000), words(bare, "fps", 1000)};
    const QList<QByteArray> api[2] = {words(program, "api", 1000), words(bare, "api", 1000)};
    program.Finish(30000);
    bare.Finish(30000);
    for (int side = 0; side < 2; ++side)
        std::printf("%s: %s fps (%s); the page asked %s times, %s answered, %s failed %s, the "
                    "slowest answer in %s ms\n",
                    side == 0 ? "program" : "bare view", fps[side].value(0).constData(),
                    api[side].join(' ').constData(), asked[side].value(0).constData(),
                    asked[side].value(1).constData(), asked[side].value(2).constData(),
                    asked[side].mid(4).join(' ').constData(), asked[side].value(3).constData());
    std::printf("plug-in client: %lld asked, %lld answered\n", plugin.Asked(), plugin.Answered());

    struct Measure {
        const char* name;
        const char* unit;
        double (*of)(const Sample&);
    };
    const Measure measures[] = {
        {"private memory", "MiB/h", [](const Sample& s) { return s.usage.privateKib / 1024.0; }},
        {"PSS", "MiB/h", [](const Sample& s) { return s.usage.pssKib / 1024.0; }},
        {"descriptors", "/h", [](const Sample& s) { return double(s.usage.descriptors); }},
        {"threads", "/h", [](const Sample& s) { return double(s.usage.threads); }},
    };
    std::printf("growth per hour after %.0f minutes' warm-up (line's slope; halves' means)\n",
                warmUpMinutes);
    std::printf("%-16s %22s %22s %12s\n", "", "program", "bare view", "difference");
    for (const Measure& m : measures) {
        const auto p = GrowthPerHour(samples[0], m.of);
        const auto b = GrowthPerHour(samples[1], m.of);
        std::printf("%-16s %7.1f; %7.1f %-5s %7.1f; %7.1f %-5s %7.1f %-5s\n", m.name, p.first,
                    p.second, m.unit, b.first, b.second, m.unit, p.first - b.first, m.unit);
    }
    const auto mean = [&](int side, double (*of)(const Sample&)) {
        double sum = 0;
        for (const Sample& s : samples[side])
            sum += of(s) / double(samples[side].size());
        return sum;
    };
    for (int i : {0, 1})
        std::printf("mean %s: program %.1f MiB, bare view %.1f MiB, ratio %.3f\n", measures[i].name,
                    mean(0, measures[i].of), mean(1, measures[i].of),
                    mean(0, measures[i].of) / std::max(mean(1, measures[i].of), 1.0));
    const auto privateGrowth = [&](int side) {
        return GrowthPerHour(samples[side], measures[0].of);
    };
    const double over = privateGrowth(0).first - privateGrowth(1).first;
    std::printf("goal (private memory, program <= bare view + 5 MiB/h): %s (%+.1f MiB/h)\n",
                over <= 5.0 ? "met" : "missed", over);
    bench::PrintOwnCpu(started);
    return 0;
}

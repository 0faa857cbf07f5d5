#pragma once

// What the benchmarks that start whole programs share: a clock, a wait that keeps the event loop
// running, a median, the memory and the processor time of a process tree, and a child run
// sampled for its memory.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Runs the event loop until `condition` holds or `ms` have passed; whether it held. Between
// events the wait sleeps, waking at least every 5 ms to look again: the benchmark loads the
// machine it measures no more than it must.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 30000) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(5);
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Prints the processor time that the benchmark's own process has used since `started` began:
// its waits sleep, so it loads the machine it measures no more than its sampling must.
inline void PrintOwnCpu(const QElapsedTimer& started) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const double wall = double(started.elapsed()) / 1000.0;
    std::printf("the benchmark's own process: %.2f s of processor time in %.0f s, %.2f %% of a "
                "core\n",
                cpu, wall, wall > 0 ? cpu * 100.0 / wall : 0.0);
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The least, the median and the most of some figures, as "min / median / max".
inline QByteArray Range(std::vector<double> v) {
    if (v.empty())
        return "-";
    std::sort(v.begin(), v.end());
    return QByteArray::number(v.front(), 'f', 2) + " / " + QByteArray::number(Median(v), 'f', 2) +
           " / " + QByteArray::number(v.back(), 'f', 2);
}

// The median of `field` (a figure of a run) over `runs`.
template <typename Run, typename Field>
double MedianOf(const std::vector<Run>& runs, const Field& field) {
    std::vector<double> values;
    for (const Run& r : runs)
        values.push_back(field(r));
    return Median(values);
}

// The range of the ratios of `field`, round by round, of `runs` to `baselines` (run in turns,
// one of each a round).
template <typename Run, typename Field>
QByteArray RatioRange(const std::vector<Run>& runs, const std::vector<Run>& baselines,
                      const Field& field) {
    std::vector<double> values;
    for (std::size_t i = 0; i < std::min(runs.size(), baselines.size()); ++i)
        values.push_back(field(runs[i]) / field(baselines[i]));
    return Range(values);
}

// The part a process of a browser's tree plays: the program itself (the browser process), or
// the engine's process of a type; other: its zygotes and helpers.
enum class Role { Browser, Renderers, Gpu, Other, Count };
constexpr const char* RoleNames[] = {"browser", "renderers", "gpu", "other"};

inline QByteArray CommandLineOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The engine forks its renderers from its zygote, and they keep the zygote's command line: a
// zygote's child is a renderer.
inline Role RoleOf(qint64 pid, qint64 parent, qint64 root) {
    if (pid == root)
        return Role::Browser;
    const QByteArray commandLine = CommandLineOf(pid);
    if (commandLine.contains("--type=renderer"))
        return Role::Renderers;
    if (commandLine.contains("--type=gpu-process"))
        return Role::Gpu;
    if (commandLine.contains("--type=zygote") && CommandLineOf(parent).contains("--type=zygote"))
        return Role::Renderers;
    return Role::Other;
}

// What a process and all its descendants hold: memory in KiB (proportional set size, and the
// private pages, clean and dirty), open descriptors and threads; the proportional set size also
// by the processes' roles.
struct TreeUsage {
    long long pssKib = 0;
    long long privateKib = 0;
    long long descriptors = 0;
    long long threads = 0;
    int processes = 0;
    long long pssKibBy[int(Role::Count)] = {};
};

// The fields of a process's /proc stat line after its command's name: the state first, then
// the parent, and so on (the line's fourth field is the first here).
inline QList<QByteArray> StatOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// Each process of the tree under `root` (itself included), with its parent.
inline std::map<qint64, qint64> ProcessesOfTree(qint64 root) {
    std::map<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QList<QByteArray> fields = number ? StatOf(pid) : QList<QByteArray>();
        if (!fields.isEmpty())
            parents[pid] = fields.value(1).toLongLong();
    }
    std::map<qint64, qint64> tree;
    for (const auto& [pid, parent] : parents) {
        qint64 p = pid;
        while (p > 1 && p != root)
            p = parents.count(p) ? parents[p] : 0;
        if (p == root)
            tree[pid] = parent;
    }
    return tree;
}

// The processor time that the processes of a tree have used so far, in seconds, by role.
struct TreeCpu {
    double seconds = 0;
    double secondsBy[int(Role::Count)] = {};
};

inline TreeCpu CpuOfTree(qint64 root) {
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    TreeCpu cpu;
    for (const auto& [pid, parent] : ProcessesOfTree(root)) {
        const QList<QByteArray> fields = StatOf(pid);
        // User and system time, the line's 14th and 15th fields.
        const double seconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
        cpu.seconds += seconds;
        cpu.secondsBy[int(RoleOf(pid, parent, root))] += seconds;
    }
    return cpu;
}

inline TreeUsage UsageOfTree(qint64 root) {
    // The number after `key` at the start of a line of `file`.
    const auto field = [](const QByteArray& file, const char* key) {
        long long sum = 0;
        for (const QByteArray& line : file.split('\n'))
            if (line.startsWith(key))
                sum += line.mid(static_cast<int>(qstrlen(key)))
                           .trimmed()
                           .split(' ')
                           .value(0)
                           .toLongLong();
        return sum;
    };
    TreeUsage usage;
    for (const auto& [pid, parent] : ProcessesOfTree(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        const QByteArray memory = rollup.readAll();
        const long long pss = field(memory, "Pss:");
        usage.pssKib += pss;
        usage.pssKibBy[int(RoleOf(pid, parent, root))] += pss;
        usage.privateKib += field(memory, "Private_Clean:") + field(memory, "Private_Dirty:");
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly))
            usage.threads += field(status.readAll(), "Threads:");
        usage.descriptors += QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                                 .size();
        ++usage.processes;
    }
    return usage;
}

// What one run of a child process printed, and the peak PSS of its process tree (KiB) while it
// sampled, between its lines "sample ..." and "sampled ...", with that sample's share of each
// role.
struct ChildRun {
    QByteArray output;
    long long peakKib = 0;
    long long peakKibBy[int(Role::Count)] = {};
};

// Runs `program` with `arguments` to the end, in `environment`.
inline ChildRun
RunAndSample(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    child.waitForStarted();
    ChildRun run;
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(20);
        run.output += child.readAllStandardOutput();
        if (run.output.contains("sample ") && !run.output.contains("sampled") &&
            child.state() == QProcess::Running) {
            const TreeUsage usage = UsageOfTree(child.processId());
            if (usage.pssKib > run.peakKib) {
                run.peakKib = usage.pssKib;
                std::copy(std::begin(usage.pssKibBy), std::end(usage.pssKibBy), run.peakKibBy);
            }
        }
    }
    run.output += child.readAllStandardOutput();
    return run;
}

// Runs `program` with `mode` as its one argument to the end.
inline ChildRun RunAndSample(const QString& program, const char* mode) {
    return RunAndSample(program, {QString::fromLatin1(mode)});
}

} // namespace bench

#include "LogFile.h"

#include "AnsiCodePage.h"
#include "DebugOutput.h"

#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <stdio.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace text {

namespace {

std::string LocalTimeStamp() {
    const std::tm local = LocalNow();
    char buffer[32];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S ", &local);
    return std::string(buffer, n);
}

// The log file at `path`, for appending, or emptied first; nothing where it cannot be opened. A
// link there is not followed, nor is anything but a plain file written: the log's folder is the
// player's, and its file is never one that somebody put there to have the program write
// elsewhere. Made readable to the player alone.
std::FILE* OpenLogFile(const std::filesystem::path& path, bool empty) {
#ifdef _WIN32
    return _wfopen(path.c_str(), empty ? L"wb" : L"ab");
#else
    const int flags =
        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (empty ? O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND); // a plain file: blocking writes again
    std::FILE* file = ::fdopen(fd, "ab");
    if (!file)
        ::close(fd);
    return file;
#endif
}

std::mutex logMutex;
std::shared_ptr<LogFile>& CurrentLog() {
    static std::shared_ptr<LogFile> log;
    return log;
}

} // namespace

// At least one file is kept, so the index of the oldest, m_keep - 1, is never negative.
LogFile::LogFile(std::filesystem::path folder, std::string name, std::uintmax_t maxBytes, int keep)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_maxBytes(maxBytes),
      m_keep(keep < 1 ? 1 : keep) {}

std::filesystem::path LogFile::PathOf(int n) const {
    return m_folder / (n == 0 ? m_name + ".log" : m_name + "." + std::to_string(n) + ".log");
}

LogFile::~LogFile() {
    if (m_file)
        std::fclose(m_file);
}

bool LogFile::Open(bool empty) {
    if (m_file)
        return true;
    if (m_failed)
        return false;
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    m_file = OpenLogFile(PathOf(0), empty);
    m_failed = !m_file;
    if (m_failed)
        return false;
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    m_size = size > 0 ? static_cast<std::uintmax_t>(size) : 0;
    return true;
}

void LogFile::Rotate() {
    std::fclose(std::exchange(m_file, nullptr));
    std::error_code error;
    std::filesystem::remove(PathOf(m_keep - 1), error);
    for (int n = m_keep - 2; n >= 0; --n)
        std::filesystem::rename(PathOf(n), PathOf(n + 1), error);
}

void LogFile::Write(std::u16string_view line) {
    std::string out = LocalTimeStamp() + ToUtf8(SingleLine(line));
    out += '\n';
    std::lock_guard lock(m_mutex);
    if (!Open())
        return;
    if (m_size > 0 && m_size + out.size() > m_maxBytes) {
        Rotate();
        // Where the file could not be moved aside (an older one that cannot be replaced), it
        // begins again: the log never outgrows its bound.
        if (!Open(true))
            return;
    }
    if (out.size() > m_maxBytes) { // one line alone never takes the whole file past its bound
        std::size_t end = m_maxBytes > 1 ? m_maxBytes - 1 : 0;
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
            --end; // not inside a character
        out.resize(end);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), m_file);
    std::fflush(m_file); // a process ended the next moment keeps the line
    m_size += out.size();
}

void SetLog(std::shared_ptr<LogFile> log) {
    std::lock_guard lock(logMutex);
    CurrentLog() = std::move(log);
}

void Log(std::u16string_view line) {
    DebugOutput(line);
    std::shared_ptr<LogFile> log;
    {
        std::lock_guard lock(logMutex);
        // The copy keeps the log alive while it is written outside the lock, even if SetLog
        // replaces it meanwhile.
        log = CurrentLog();
    }
    if (log)
        log->Write(line);
}

} // namespace text

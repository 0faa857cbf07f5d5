/*
 * Sends each logged line to the debug output and then to the current LogFile, if one is set.
 * LogFile opens its file at the first write, tracks its size in memory and shifts the numbered
 * files when a line would exceed the bound. Two locks are at work: one guards which log is
 * current, the other belongs to each LogFile and covers opening, rotating and writing.
 */
#include "LogFile.h"

#include "AnsiCodePage.h"
#include "DebugOutput.h"

#include <ctime>
#include <system_error>

namespace text {

namespace {

std::string LocalTimeStamp() {
    const std::tm local = LocalNow();
    char buffer[32];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S ", &local);
    return std::string(buffer, n);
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

bool LogFile::Open() {
    if (m_file.is_open())
        return true;
    // A failed open is remembered, so later lines do not try the disk again.
    if (m_failed)
        return false;
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    const std::filesystem::path path = PathOf(0);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A missing file has no size to read and counts as empty; an existing one is continued from
    // its size.
    m_size = error ? 0 : size;
    m_file.open(path, std::ios::binary | std::ios::app);
    m_failed = !m_file.is_open();
    return !m_failed;
}

void LogFile::Rotate() {
    m_file.close();
    std::error_code error;
    std::filesystem::remove(PathOf(m_keep - 1), error);
    // Goes from the oldest down, so that no rename lands on a file still needed. With three kept,
    // .2 is removed, .1 becomes .2 and the current file becomes .1. With one kept, the removal
    // above takes the current file and nothing is renamed.
    for (int n = m_keep - 2; n >= 0; --n)
        std::filesystem::rename(PathOf(n), PathOf(n + 1), error);
    m_size = 0;
}

void LogFile::Write(std::u16string_view line) {
    std::string out = LocalTimeStamp() + ToUtf8(SingleLine(line));
    out += '\n';
    std::lock_guard lock(m_mutex);
    if (!Open())
        return;
    // An empty file is never rotated, however long the line. With a bound of 100, a file of 90
    // bytes rotates before a line of 20.
    if (m_size > 0 && m_size + out.size() > m_maxBytes) {
        Rotate();
        if (!Open())
            return;
    }
    if (out.size() > m_maxBytes) { // one line alone never takes the whole file past its bound
        // Leaves one byte for the line break.
        std::size_t end = m_maxBytes > 1 ? m_maxBytes - 1 : 0;
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
            --end; // not inside a character
        out.resize(end);
        out += '\n';
    }
    m_file.write(out.data(), static_cast<std::streamsize>(out.size()));
    m_file.flush(); // a process ended the next moment keeps the line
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

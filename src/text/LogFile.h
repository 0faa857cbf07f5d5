#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The program's log: its own lines (a start, a game, an end, what went wrong), kept on disk for a
// player to send. The engine's and the pages' messages are never in it.
namespace text {

// Lines appended to `name`.log in `folder`, each after its local date and time. A file that a
// line would take past `maxBytes` becomes `name`.1.log (the one before it `name`.2.log, and so on)
// and a new file begins; `keep` files are kept in all, the oldest going. A folder that cannot be
// written to keeps nothing and costs nothing; a link or anything but a plain file in the file's
// place is not written through.
class LogFile {
public:
    LogFile(std::filesystem::path folder, std::string name, std::uintmax_t maxBytes, int keep);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(std::u16string_view line);

    // The file being written, and its `n`th older one (0: the current).
    std::filesystem::path PathOf(int n) const;

private:
    // Opens the current file, `empty` emptying it first.
    bool Open(bool empty = false);
    void Rotate();

    std::filesystem::path m_folder;
    std::string m_name;
    std::uintmax_t m_maxBytes;
    int m_keep;
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::uintmax_t m_size = 0;
    bool m_failed = false;
};

// Where the program's log goes; null: nowhere. Set once at start-up.
void SetLog(std::shared_ptr<LogFile> log);

// One line of the program's own: to the system's debug output and to the log. Control characters
// are written escaped, as DebugOutput does.
void Log(std::u16string_view line);

} // namespace text

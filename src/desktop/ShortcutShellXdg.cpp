/*
 * Finds the program and the desktop folder on Linux and writes the shortcut as a desktop entry
 * file. The program's path, the home and the configuration folder are taken once, at construction,
 * and the later answers rest on them. The desktop comes from the user's user-dirs.dirs, with the
 * Desktop folder in the home as the fallback. WriteShortcut builds the whole text first, with each
 * value escaped for its place in the entry, and only then touches the disk. Paths are UTF-16 at
 * the interface and UTF-8 towards the system.
 */
#include "ShortcutShellXdg.h"

#include "AnsiCodePage.h"
#include "VarnelConfig.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {
namespace {

// An unset variable reads as an empty one, so callers have a single case to test.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::optional<std::u16string> RunningProgram() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink neither ends the text with a zero nor reports a cut, so a completely filled buffer
    // is taken as a path too long.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return std::nullopt;
    return text::FromUtf8(std::string_view(buffer, static_cast<std::size_t>(n)));
}

// A value of type string: backslashes and control characters escaped.
std::string StringValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of Exec: quoted, with the characters special inside quotes escaped, and % doubled
// so that it is no field code. The string escaping applies on top.
std::string ExecArgument(const std::string& arg) {
    // Two layers add up: `/opt/a$b` is first quoted as `"/opt/a\$b"`, and StringValue then doubles
    // the backslash, giving `"/opt/a\\$b"`. A backslash in the path itself thus ends up as four.
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return StringValue(quoted);
}

// What user-dirs.dirs says of the desktop: "$HOME/Desktop" or an absolute path.
std::optional<std::string> UserDirsDesktop(const std::string& configHome, const std::string& home) {
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        // The length test keeps the opening quote, the last character of the key, from being taken
        // for the closing one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With a home of /home/u, `$HOME/Desktop` becomes /home/u/Desktop: the five characters of
        // `$HOME` are replaced and the rest is kept.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            continue;
        // DesktopDirectory promises no trailing separator; a lone "/" stays, as it is the root.
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        return value;
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<ShortcutShell> SystemShortcutShell() {
    return std::make_unique<XdgShortcutShell>();
}

XdgShortcutShell::XdgShortcutShell()
    : m_programPath(RunningProgram()), m_home(Environment("HOME")),
      m_configHome(Environment("XDG_CONFIG_HOME")) {
    // The default that the XDG base directory rules give for an unset or empty variable.
    if (m_configHome.empty())
        m_configHome = m_home + "/.config";
}

XdgShortcutShell::XdgShortcutShell(std::u16string programPath, std::string home,
                                   std::string configHome)
    : m_programPath(std::move(programPath)), m_home(std::move(home)),
      m_configHome(std::move(configHome)) {}

std::string XdgShortcutShell::NarrowPath(const std::u16string& path) const {
    return text::ToUtf8(path);
}

std::u16string XdgShortcutShell::WidePath(const std::string& path) const {
    return text::FromUtf8(path);
}

std::optional<std::u16string> XdgShortcutShell::ProgramPath() {
    return m_programPath;
}

std::optional<std::u16string> XdgShortcutShell::DesktopDirectory() {
    // Without a home neither `$HOME` in the settings nor the fallback folder can be resolved.
    if (m_home.empty())
        return std::nullopt;
    return text::FromUtf8(UserDirsDesktop(m_configHome, m_home).value_or(m_home + "/Desktop"));
}

std::u16string XdgShortcutShell::ShortcutPath(const std::u16string& desktop,
                                              const std::u16string& name) {
    return desktop + u"/" + name + u".desktop";
}

std::string DesktopEntry(const std::string& program, const std::string& comment,
                         const std::string& icon) {
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << ProductName << "\n"
          << "Comment=" << StringValue(comment) << "\n"
          << "Exec=" << ExecArgument(program) << "\n"
          << "Icon=" << StringValue(icon) << "\n"
          << "Terminal=false\n";
    return entry.str();
}

bool XdgShortcutShell::WriteShortcut(const std::u16string& path, const std::u16string& target,
                                     const std::u16string& description) {
    const std::string file = text::ToUtf8(path);
    const std::string program = text::ToUtf8(target);
    struct stat existing {};
    // stat follows links, so a dangling link gets past this test; the link call below then fails
    // on the name that is taken.
    if (::stat(file.c_str(), &existing) == 0)
        return false;
    // The icon by its name in the icon theme, where an installed program puts it.
    const std::string entry = DesktopEntry(program, text::ToUtf8(description), config::AppId);

    // Written whole under a temporary name, then linked into place: a crash never leaves half a
    // file, and the link fails rather than replace a file that appeared meanwhile.
    std::string temporary = file.substr(0, file.rfind('/') + 1) + ".Varnel.desktop.XXXXXX";
    // mkstemp fills in the X's within the string itself. The file lies in the target's own folder
    // because a hard link cannot cross file systems.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0755) == 0;
    // A write may take only part: of 300 bytes, 200 taken leave 100 for the next round. Zero or an
    // error ends the loop as a failure.
    for (std::size_t done = 0; written && done < entry.size();) {
        const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    // The data is flushed before the final name exists, so that the name does not outlive the
    // contents after a power loss.
    written = written && ::fsync(fd) == 0;
    ::close(fd);
    written = written && ::link(temporary.c_str(), file.c_str()) == 0;
    ::unlink(temporary.c_str());
    return written;
}

} // namespace desktop

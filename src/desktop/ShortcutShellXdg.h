#pragma once

#include "ShortcutInstaller.h"

namespace desktop {

// Shortcuts as desktop entries (Varnel.desktop) in the XDG desktop directory.
class XdgShortcutShell : public ShortcutShell {
public:
    // The running program, the user's home and configuration folders from the environment.
    XdgShortcutShell();
    // Explicit places, for tests.
    XdgShortcutShell(std::u16string programPath, std::string home, std::string configHome);

    std::optional<std::u16string> ProgramPath() override;
    char PathSeparator() const override { return '/'; }
    // File names are UTF-8 here, whatever the code page that the bridge speaks.
    std::string NarrowPath(const std::u16string& path) const override;
    std::u16string WidePath(const std::string& path) const override;
    std::optional<std::u16string> DesktopDirectory() override;
    std::u16string ShortcutPath(const std::u16string& desktop, const std::u16string& name) override;
    bool WriteShortcut(const std::u16string& path, const std::u16string& target,
                       const std::u16string& description) override;

private:
    std::optional<std::u16string> m_programPath;
    std::string m_home;
    std::string m_configHome;
};

// The text of a desktop entry that starts `program`, described by `comment`, with `icon`.
std::string DesktopEntry(const std::string& program, const std::string& comment,
                         const std::string& icon);

} // namespace desktop

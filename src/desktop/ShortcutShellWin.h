#pragma once

#include "ShortcutInstaller.h"

namespace desktop {

// Shortcuts as shell links (.lnk) on the Windows desktop, through IShellLinkW.
class WinShortcutShell : public ShortcutShell {
public:
    std::optional<std::u16string> ProgramPath() override;
    char PathSeparator() const override { return '\\'; }
    // The system's ANSI code page, as the shell's 8-bit calls take paths.
    std::string NarrowPath(const std::u16string& path) const override;
    std::u16string WidePath(const std::string& path) const override;
    std::optional<std::u16string> DesktopDirectory() override;
    std::u16string ShortcutPath(const std::u16string& desktop, const std::u16string& name) override;
    bool WriteShortcut(const std::u16string& path, const std::u16string& target,
                       const std::u16string& description) override;
};

} // namespace desktop

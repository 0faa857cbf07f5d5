#pragma once

#include <memory>
#include <optional>
#include <string>

// The desktop shortcut: on every start the desktop gets a shortcut to the program unless the
// program lies in the desktop folder itself or a shortcut of that name is there already.
// Paths are compared as 8-bit strings, byte for byte, in the encoding of the system's file
// names: the ANSI code page on Windows, UTF-8 on Linux.
namespace desktop {

// What the installer needs of the system; one backend per platform.
class ShortcutShell {
public:
    virtual ~ShortcutShell() = default;
    // The running program's full path, and the separator of the system's paths.
    virtual std::optional<std::u16string> ProgramPath() = 0;
    virtual char PathSeparator() const = 0;
    // A path in the 8-bit encoding of the system's file names, and back.
    virtual std::string NarrowPath(const std::u16string& path) const = 0;
    virtual std::u16string WidePath(const std::string& path) const = 0;
    // The user's desktop directory, without a trailing separator; nothing when there is none.
    virtual std::optional<std::u16string> DesktopDirectory() = 0;
    // The shortcut file for `name` in the desktop directory.
    virtual std::u16string ShortcutPath(const std::u16string& desktop,
                                        const std::u16string& name) = 0;
    // Writes the shortcut unless a file of that path exists (links followed); false when
    // nothing was written. Never replaces a file.
    virtual bool WriteShortcut(const std::u16string& path, const std::u16string& target,
                               const std::u16string& description) = 0;
};

// The product name: the shortcut's name.
inline constexpr char ProductName[] = "Varnel";

// The shell of the system the program runs on.
std::unique_ptr<ShortcutShell> SystemShortcutShell();

// Writes the shortcut where it is missing; sets `shortcutName`. Reports nothing.
void InstallShortcuts(std::string& shortcutName, ShortcutShell& shell);

// The shortcut named `name` to `target` on the desktop, with `folder` as its description.
void CreateDesktopShortcut(const std::string& target, const std::string& folder,
                           const std::string& name, ShortcutShell& shell);

} // namespace desktop

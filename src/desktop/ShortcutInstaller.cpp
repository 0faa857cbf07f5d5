#include "ShortcutInstaller.h"

namespace desktop {

void InstallShortcuts(std::string& shortcutName, ShortcutShell& shell) {
    const std::optional<std::u16string> program = shell.ProgramPath();
    if (!program)
        return;
    const std::string path = shell.NarrowPath(*program);
    const std::size_t separator = path.rfind(shell.PathSeparator());
    const std::string folder = path.substr(0, separator == std::string::npos ? 0 : separator);
    shortcutName = ProductName;
    const std::optional<std::u16string> desktopDir = shell.DesktopDirectory();
    const std::string desktopPath = desktopDir ? shell.NarrowPath(*desktopDir) : std::string();
    // A program started from the desktop folder itself gets no shortcut; the comparison is
    // byte for byte, so folders that differ only in case differ.
    if (desktopDir && folder == desktopPath)
        return;
    CreateDesktopShortcut(path, desktopPath, shortcutName, shell);
}

void CreateDesktopShortcut(const std::string& target, const std::string& folder,
                           const std::string& name, ShortcutShell& shell) {
    const std::optional<std::u16string> desktopDir = shell.DesktopDirectory();
    if (!desktopDir)
        return;
    shell.WriteShortcut(shell.ShortcutPath(*desktopDir, shell.WidePath(name)),
                        shell.WidePath(target), shell.WidePath(folder));
}

} // namespace desktop

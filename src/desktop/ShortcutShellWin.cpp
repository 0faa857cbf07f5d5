/*
 * Looks up paths through the Win32 shell and writes the shortcut through COM. The lookups use
 * fixed MAX_PATH buffers and give nothing when the system call fails, while 8-bit paths go through
 * the ANSI code page. WriteShortcut first makes sure that a desktop can be located, then holds COM
 * open for its own duration, fills a shell link and saves it through the link's persistence
 * interface. Small owner types release COM and its interfaces on each early return.
 */
#include "ShortcutShellWin.h"

#include "AnsiCodePage.h"

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

namespace desktop {
namespace {

std::wstring Wide(const std::u16string& s) {
    // wchar_t is 16 bits wide on Windows, so units are copied one for one and surrogate pairs
    // survive.
    return std::wstring(s.begin(), s.end());
}
std::u16string Utf16(const wchar_t* s) {
    const std::wstring w(s);
    return std::u16string(w.begin(), w.end());
}

std::optional<std::u16string> SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return std::nullopt;
    return Utf16(path);
}

// The desktop as the shell's item list knows it; only a check that there is one.
bool DesktopLocated() {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)))
        return false;
    LPITEMIDLIST items = nullptr;
    bool located = false;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &items))) {
        wchar_t path[MAX_PATH] = {};
        located = SHGetPathFromIDListW(items, path) != FALSE;
        // The shell allocated the list, so its own allocator has to free it, before that allocator
        // is released.
        allocator->Free(items);
    }
    allocator->Release();
    return located;
}

// Owns one COM interface pointer.
template <typename T> class ComPtr {
public:
    ~ComPtr() {
        if (m_p)
            m_p->Release();
    }
    // For calls that hand back an interface. The pointer must still be null, since storing over
    // one would lose its reference.
    T** Out() { return &m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// CoInitialize and its balancing CoUninitialize on every way out.
class ComScope {
public:
    ComScope() : m_ok(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComScope() {
        if (m_ok)
            CoUninitialize();
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok;
};

} // namespace

std::unique_ptr<ShortcutShell> SystemShortcutShell() {
    return std::make_unique<WinShortcutShell>();
}

std::string WinShortcutShell::NarrowPath(const std::u16string& path) const {
    return text::ToAnsi(path);
}

std::u16string WinShortcutShell::WidePath(const std::string& path) const {
    return text::FromAnsi(path);
}

std::optional<std::u16string> WinShortcutShell::ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A return of MAX_PATH means that the path was cut to fit, so it counts as a failure.
    if (n == 0 || n >= MAX_PATH)
        return std::nullopt;
    return Utf16(path);
}

std::optional<std::u16string> WinShortcutShell::DesktopDirectory() {
    return SpecialFolder(CSIDL_DESKTOPDIRECTORY);
}

std::u16string WinShortcutShell::ShortcutPath(const std::u16string& desktop,
                                              const std::u16string& name) {
    return SpecialFolder(CSIDL_DESKTOP).value_or(desktop) + u"\\" + name + u".lnk";
}

bool WinShortcutShell::WriteShortcut(const std::u16string& path, const std::u16string& target,
                                     const std::u16string& description) {
    if (!DesktopLocated())
        return false;
    // Declared before the interface pointers and so destroyed after them: they must be released
    // while COM is still initialised.
    ComScope com;
    if (!com.Ok())
        return false;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Out()))))
        return false;
    link->SetPath(Wide(target).c_str());
    link->SetIconLocation(Wide(target).c_str(), 0); // the program's own icon, its first
    link->SetDescription(Wide(description).c_str());
    link->SetShowCmd(SW_SHOW);
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))))
        return false;
    // The whole path, however long: never cut to a fixed buffer and saved somewhere else.
    const std::wstring where = Wide(path);
    // Save would overwrite an existing file, so a path whose attributes can be read ends the
    // attempt here.
    if (GetFileAttributesW(where.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    return SUCCEEDED(file->Save(where.c_str(), TRUE));
}

} // namespace desktop

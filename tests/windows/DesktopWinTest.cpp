// The Windows backends of the desktop module, on the real shell and the real internet cache.
#include "AnsiCodePage.h"
#include "ShortcutShellWin.h"
#include "UrlCacheWinInet.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <wininet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The process id keeps runs at the same time apart. Within one run each call returns the same
// folder, as the failure to create it a second time is ignored.
std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, path);
    std::wstring folder = std::wstring(path) + L"varnel-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// wchar_t has 16 bits on Windows, so copying unit by unit keeps the UTF-16 text as it is,
// surrogate pairs included.
std::u16string U16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

TEST(WinShortcutShell, WritesALinkWithTargetDescriptionAndShowCommandOnce) {
    const std::wstring file = TempFolder() + L"\\Varnel.lnk";
    // WriteShortcut leaves an existing file alone, so a link from an earlier run with the same
    // process id would make the first write fail.
    DeleteFileW(file.c_str());
    desktop::WinShortcutShell shell;
    ASSERT_TRUE(shell.WriteShortcut(U16(file), u"C:\\windows\\notepad.exe", u"C:\\Users\\u\\Desktop"));
    std::ifstream in(std::string(file.begin(), file.end()), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The value read below takes up bytes 60 to 63, so at least 64 are needed.
    ASSERT_GE(bytes.size(), 64u);
    std::uint32_t show = 0;
    std::memcpy(&show, bytes.data() + 60, 4);
    EXPECT_EQ(show, 5u); // SW_SHOW
    // Finds the name only where it is stored with one byte a character; a UTF-16 copy has a zero
    // byte after each letter and does not match.
    EXPECT_NE(bytes.find("notepad.exe"), std::string::npos);
    // A second write finds the file and writes nothing.
    EXPECT_FALSE(shell.WriteShortcut(U16(file), u"C:\\other.exe", u"x"));
    // Where the build asks, keep it for a look from outside.
    if (const char* keep = std::getenv("VARNEL_KEEP_LINK"))
        CopyFileW(file.c_str(), std::wstring(keep, keep + std::strlen(keep)).c_str(), FALSE);
}

TEST(WinShortcutShell, KnowsTheProgramAndTheDesktop) {
    desktop::WinShortcutShell shell;
    const auto program = shell.ProgramPath();
    ASSERT_TRUE(program);
    // Ties the test to the name of its own program: built under another name, it fails here.
    EXPECT_NE(program->find(u"unit_tests.exe"), std::u16string::npos);
    EXPECT_TRUE(shell.DesktopDirectory());
    // The ending has 11 characters: the backslash, 6 for the name and 4 for .lnk.
    EXPECT_EQ(shell.ShortcutPath(u"D", u"Varnel").substr(shell.ShortcutPath(u"D", u"Varnel").size() - 11),
              u"\\Varnel.lnk");
}

// Puts a page into the internet cache, as the engine would after a download.
bool CacheEntry(const std::wstring& url) {
    // The cache chooses the file's name, the page is written into that file, and only the commit
    // makes it an entry, so the three steps have to keep this order. The 13 bytes are the text
    // without its closing zero.
    wchar_t file[MAX_PATH] = {};
    if (!CreateUrlCacheEntryW(url.c_str(), 0, L"html", file, 0))
        return false;
    HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "<html></html>", 13, &written, nullptr);
    CloseHandle(h);
    FILETIME never = {};
    return CommitUrlCacheEntryW(url.c_str(), file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0,
                                nullptr, nullptr) != FALSE;
}

// Asks with no buffer, so the call fails either way and the error tells the cases apart: a buffer
// too small means that the entry was found.
bool InCache(const std::wstring& url) {
    DWORD size = 0;
    GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size);
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

TEST(WinInetUrlCache, TheWalkDeletesPagesAndKeepsCookies) {
    const std::wstring page = L"http://varnel.example/cached-page.html";
    // The 3000 letters alone take 6000 bytes as UTF-16.
    const std::wstring large = L"http://varnel.example/" + std::wstring(3000, L'x') + L".js";
    ASSERT_TRUE(CacheEntry(page));
    ASSERT_TRUE(CacheEntry(large)); // its record is larger than the walk's first buffer
    // The expiry date makes the cookie a lasting one. Without it, it would be a session cookie,
    // held in memory and not stored where the walk could meet it.
    ASSERT_TRUE(InternetSetCookieW(L"http://varnel.example/", L"session",
                                   L"kept; expires=Sat, 01-Jan-2039 00:00:00 GMT"));
    // Checked before the walk too, so that their absence afterwards is the walk's doing.
    ASSERT_TRUE(InCache(page));
    ASSERT_TRUE(InCache(large));
    desktop::WinInetUrlCache cache;
    desktop::ClearUrlCache(cache);
    EXPECT_FALSE(InCache(page));
    EXPECT_FALSE(InCache(large));
    wchar_t cookie[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(InternetGetCookieW(L"http://varnel.example/", L"session", cookie, &size));
    EXPECT_NE(std::wstring(cookie).find(L"kept"), std::wstring::npos);
    desktop::ClearUrlCache(cache); // right after: nothing left to delete, no failure
}

} // namespace

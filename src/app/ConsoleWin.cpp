#include "CommandLine.h"

#include <cstdio>
#include <string>
#include <windows.h>

// A windowed program's standard output is nothing unless its starter redirected it (a pipe, a
// file): then it is written there. Started from a console (cmd, PowerShell), it writes to that
// console, which it attaches to for the purpose; started from Explorer there is none, and
// nothing is written.
void PrintAnswer(const std::string& text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool redirected =
        out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
    if (!redirected) {
        // Refused as "access denied" where the process has a console already.
        const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
        if (attached || GetLastError() == ERROR_ACCESS_DENIED) {
            const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, 0, nullptr);
            if (console != INVALID_HANDLE_VALUE) {
                // The console's own code page may not be UTF-8: the text goes as characters.
                const int size =
                    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
                std::wstring wide(static_cast<std::size_t>(size), L'\0');
                MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
                DWORD written = 0;
                WriteConsoleW(console, wide.data(), DWORD(wide.size()), &written, nullptr);
                CloseHandle(console);
            }
            if (attached)
                FreeConsole();
            return;
        }
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

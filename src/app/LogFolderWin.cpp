/*
 * Builds the path from the shell's local application data folder, or returns an empty one.
 */
#include "LogFolder.h"

#include <shlobj.h>
#include <windows.h>

std::filesystem::path LogFolder() {
    PWSTR local = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
        folder = std::filesystem::path(local) / L"Varnel";
    // Needed even when the call fails; null is ignored.
    CoTaskMemFree(local);
    return folder;
}

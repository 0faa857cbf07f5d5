/*
 * Maps the walk's small cache interface onto the WinINet calls, one call each, reading the
 * caller's byte buffer as a cache entry structure.
 */
#include "UrlCacheWinInet.h"

#include <windows.h>
#include <wininet.h>

namespace desktop {
namespace {
auto* Info(std::byte* buffer) {
    return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer);
}
auto* Info(const std::byte* buffer) {
    return reinterpret_cast<const INTERNET_CACHE_ENTRY_INFOW*>(buffer);
}
} // namespace

UrlCache::Handle WinInetUrlCache::FindFirst(std::byte* buffer, std::uint32_t& size) {
    DWORD bytes = size;
    // The null pattern asks for entries of all kinds; `bytes` is copied back even on failure,
    // since the walk takes the size it needs from there.
    HANDLE handle = FindFirstUrlCacheEntryW(nullptr, Info(buffer), &bytes);
    size = bytes;
    return handle;
}

bool WinInetUrlCache::FindNext(Handle handle, std::byte* buffer, std::uint32_t& size) {
    DWORD bytes = size;
    const BOOL found = FindNextUrlCacheEntryW(handle, Info(buffer), &bytes);
    size = bytes;
    return found != FALSE;
}

std::uint32_t WinInetUrlCache::LastError() {
    // The value is per thread and later system calls may change it, so ask directly after the
    // failed fetch.
    return GetLastError();
}

std::uint32_t WinInetUrlCache::EntryType(const std::byte* entry) {
    return Info(entry)->CacheEntryType;
}

void WinInetUrlCache::DeleteEntry(const std::byte* entry) {
    DeleteUrlCacheEntryW(Info(entry)->lpszSourceUrlName);
}

void WinInetUrlCache::Close(Handle handle) {
    FindCloseUrlCache(handle);
}

} // namespace desktop

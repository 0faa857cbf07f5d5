/*
 * Declares the adapter that runs the cache walk on the system's cache; it holds no state, so the
 * caller keeps the enumeration handle and the entry buffer.
 */
#pragma once

#include "UrlCacheWalk.h"

namespace desktop {

// The system's internet cache through WinINet.
class WinInetUrlCache : public UrlCache {
public:
    Handle FindFirst(std::byte* buffer, std::uint32_t& size) override;
    bool FindNext(Handle handle, std::byte* buffer, std::uint32_t& size) override;
    std::uint32_t LastError() override;
    std::uint32_t EntryType(const std::byte* entry) override;
    void DeleteEntry(const std::byte* entry) override;
    void Close(Handle handle) override;
};

} // namespace desktop

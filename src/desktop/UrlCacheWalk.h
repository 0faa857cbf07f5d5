#pragma once

#include <cstddef>
#include <cstdint>

// Emptying the browser engine's URL cache: a walk over every entry that deletes all but
// cookies. The walk is written against this small interface, in the shape of the Windows
// internet cache calls, so that each of its cases can be reproduced without the real cache.
namespace desktop {

inline constexpr std::uint32_t ErrorSuccess = 0;
inline constexpr std::uint32_t ErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t ErrorNoMoreItems = 259;
inline constexpr std::uint32_t CookieCacheEntry = 0x00100000;

class UrlCache {
public:
    using Handle = void*;
    virtual ~UrlCache() = default;
    // Fetch the first entry, or the next one, into `buffer` of `size` bytes. On failure the
    // enumeration does not advance, LastError tells why, and `size` holds what the call wrote
    // back: for a buffer too small, the size needed. FindFirst answers null on failure.
    virtual Handle FindFirst(std::byte* buffer, std::uint32_t& size) = 0;
    virtual bool FindNext(Handle handle, std::byte* buffer, std::uint32_t& size) = 0;
    virtual std::uint32_t LastError() = 0;
    // Of the entry in a buffer that a successful fetch filled.
    virtual std::uint32_t EntryType(const std::byte* entry) = 0;
    virtual void DeleteEntry(const std::byte* entry) = 0;
    virtual void Close(Handle handle) = 0;
};

// Deletes every entry but cookies; failed deletions are passed over, any error but a buffer
// too small ends the walk. Reports nothing.
void ClearUrlCache(UrlCache& cache);

} // namespace desktop

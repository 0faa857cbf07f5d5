#include "UrlCacheWalk.h"

#include <memory>
#include <new>

namespace desktop {

void ClearUrlCache(UrlCache& cache) {
    std::uint32_t size = 4096; // grows to what an entry needs, never shrinks
    std::uint32_t status = ErrorInsufficientBuffer;
    std::unique_ptr<std::byte[]> buffer;
    UrlCache::Handle handle = nullptr;
    // Each call gets the buffer's size; only a failed call changes it, to what it wrote back.
    const auto fetchNext = [&] {
        std::uint32_t written = size;
        if (cache.FindNext(handle, buffer.get(), written))
            return ErrorSuccess;
        size = written;
        return cache.LastError();
    };
    for (;;) {
        if (status == ErrorInsufficientBuffer) {
            // Fetch the same entry again into a buffer of the size it needs: a failed call does
            // not advance the enumeration.
            buffer.reset();
            buffer.reset(new (std::nothrow) std::byte[size]);
            if (!buffer)
                break;
            if (!handle) {
                std::uint32_t written = size;
                handle = cache.FindFirst(buffer.get(), written);
                if (handle) {
                    status = ErrorSuccess;
                } else {
                    size = written;
                    status = cache.LastError();
                }
            } else {
                status = fetchNext();
            }
        } else if (status == ErrorSuccess) {
            if ((cache.EntryType(buffer.get()) & CookieCacheEntry) == 0)
                cache.DeleteEntry(buffer.get());
            status = fetchNext();
        } else {
            break;
        }
    }
    if (handle)
        cache.Close(handle);
}

} // namespace desktop

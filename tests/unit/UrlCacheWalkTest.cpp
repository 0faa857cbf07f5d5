/*
 * Runs ClearUrlCache over a cache held in memory and compares the log of calls it made, so the
 * order of the calls, the buffer sizes passed and the closing of the handle are all checked.
 * FakeCache hands out entries through Fetch, which puts an entry's index into the caller's buffer;
 * EntryType and DeleteEntry read it back from there. What a deletion left is seen through
 * Remaining, and the state lasts from one walk to the next on the same cache.
 */
#include "UrlCacheWalk.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using desktop::UrlCache;

// A cache that behaves as the system's does: a failed fetch does not advance, and a buffer too
// small is answered with the size needed.
class FakeCache : public UrlCache {
public:
    struct Entry {
        std::string url;
        std::uint32_t type = 0;
        // Has to be at least the size of the index stored at its front, or the length of the fill
        // in Fetch wraps round.
        std::uint32_t bytes = 200; // the size of its record
        bool deleteFails = false;
        bool deleted = false;
    };
    std::vector<Entry> entries;
    std::vector<std::string> log;
    // Fetches refused for a small buffer count too, and the count runs on over later walks of the
    // same cache.
    int failFetchNumber = -1; // this fetch (counted from 0) fails with access denied

    // Lists the entries still there once, at the start, so deletions during the walk do not shift
    // the cursor. When the fetch fails there is no handle, so a retry has to come through here
    // again.
    Handle FindFirst(std::byte* buffer, std::uint32_t& size) override {
        log.push_back("first " + std::to_string(size));
        m_live.clear();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].deleted)
                m_live.push_back(i);
        m_cursor = 0;
        return Fetch(buffer, size) ? this : nullptr;
    }
    bool FindNext(Handle handle, std::byte* buffer, std::uint32_t& size) override {
        EXPECT_EQ(handle, this);
        log.push_back("next " + std::to_string(size));
        return Fetch(buffer, size);
    }
    std::uint32_t LastError() override { return m_error; }
    std::uint32_t EntryType(const std::byte* entry) override { return entries[Index(entry)].type; }
    void DeleteEntry(const std::byte* entry) override {
        Entry& e = entries[Index(entry)];
        log.push_back("delete " + e.url);
        e.deleted = !e.deleteFails;
    }
    void Close(Handle handle) override {
        EXPECT_EQ(handle, this);
        log.push_back("close");
    }
    std::vector<std::string> Remaining() const {
        std::vector<std::string> urls;
        for (const Entry& e : entries)
            if (!e.deleted)
                urls.push_back(e.url);
        return urls;
    }

private:
    // The cursor moves only on success, so a retry with a larger buffer gets the same entry. The
    // size needed is written back only when the buffer is too small.
    bool Fetch(std::byte* buffer, std::uint32_t& size) {
        if (m_fetches++ == failFetchNumber) {
            m_error = 5; // access denied
            return false;
        }
        if (m_cursor >= m_live.size()) {
            m_error = desktop::ErrorNoMoreItems;
            return false;
        }
        const Entry& e = entries[m_live[m_cursor]];
        if (size < e.bytes) {
            size = e.bytes;
            m_error = desktop::ErrorInsufficientBuffer;
            return false;
        }
        const std::size_t index = m_live[m_cursor++];
        std::memcpy(buffer, &index, sizeof index);
        // Writing the full length shows up a walk that claims more room than it has: the fill
        // would run past the end of its buffer.
        std::memset(buffer + sizeof index, 0xAB, e.bytes - sizeof index); // the whole record
        return true;
    }
    static std::size_t Index(const std::byte* entry) {
        std::size_t index = 0;
        std::memcpy(&index, entry, sizeof index);
        return index;
    }

    std::vector<std::size_t> m_live;
    std::size_t m_cursor = 0;
    std::uint32_t m_error = 0;
    int m_fetches = 0;
};

using Log = std::vector<std::string>;

TEST(UrlCacheWalk, EmptyCacheEndsAtTheFirstCallWithNothingToClose) {
    FakeCache cache;
    desktop::ClearUrlCache(cache);
    EXPECT_EQ(cache.log, Log{"first 4096"});
}

TEST(UrlCacheWalk, DeletesEverythingButCookies) {
    FakeCache cache;
    cache.entries = {{"http://a/1.js"},
                     {"Cookie:user@a/", desktop::CookieCacheEntry},
                     {"http://a/2.png", 0x00000001 | 0x00040000}};
    desktop::ClearUrlCache(cache);
    // The two calls of next in a row are the cookie: the first fetches it, it is left alone, and
    // the second goes on to the picture.
    EXPECT_EQ(cache.log, (Log{"first 4096", "delete http://a/1.js", "next 4096", "next 4096",
                              "delete http://a/2.png", "next 4096", "close"}));
    EXPECT_EQ(cache.Remaining(), Log{"Cookie:user@a/"});
}

TEST(UrlCacheWalk, AnEntryLargerThanTheBufferIsFetchedAgainIntoALargerOne) {
    FakeCache cache;
    cache.entries = {{"http://a/small"}, {"http://a/large", 0, 5000}, {"http://a/after"}};
    desktop::ClearUrlCache(cache);
    // The large entry needs 5000 bytes, so next with 4096 fails and is repeated with 5000. The
    // larger buffer is then kept, and its full size is passed in each later call.
    EXPECT_EQ(cache.log, (Log{"first 4096", "delete http://a/small", "next 4096", "next 5000",
                              "delete http://a/large", "next 5000", "delete http://a/after",
                              "next 5000", "close"}));
    EXPECT_TRUE(cache.Remaining().empty());
}

TEST(UrlCacheWalk, AFirstEntryTooLargeRepeatsTheFirstCall) {
    FakeCache cache;
    cache.entries = {{"http://a/large", 0, 9000}, {"http://a/next"}};
    desktop::ClearUrlCache(cache);
    // The failed first call gave no handle, so next cannot be used for the retry and there is
    // nothing to close in between.
    EXPECT_EQ(cache.log, (Log{"first 4096", "first 9000", "delete http://a/large", "next 9000",
                              "delete http://a/next", "next 9000", "close"}));
}

TEST(UrlCacheWalk, FailedDeletionsArePassedOverAndTriedAgainNextTime) {
    FakeCache cache;
    cache.entries = {{"http://a/in-use", 0, 200, true},
                     {"http://a/free"},
                     {"Cookie:c", desktop::CookieCacheEntry}};
    desktop::ClearUrlCache(cache);
    EXPECT_EQ(cache.Remaining(), (Log{"http://a/in-use", "Cookie:c"}));
    cache.log.clear();
    desktop::ClearUrlCache(cache); // right after: only what the first left
    // The entry in use is met and tried once more, the free one is gone, and the cookie is fetched
    // but not deleted.
    EXPECT_EQ(cache.log,
              (Log{"first 4096", "delete http://a/in-use", "next 4096", "next 4096", "close"}));
}

TEST(UrlCacheWalk, AnyOtherErrorEndsTheWalkWithTheHandleClosed) {
    FakeCache cache;
    cache.entries = {{"http://a/1"}, {"http://a/2"}, {"http://a/3"}};
    // Fetch 0 returns the first entry and fetch 1 fails, so the other two are never seen. The
    // handle is already open by then and has to be closed.
    cache.failFetchNumber = 1;
    desktop::ClearUrlCache(cache);
    EXPECT_EQ(cache.log, (Log{"first 4096", "delete http://a/1", "next 4096", "close"}));
    EXPECT_EQ(cache.Remaining(), (Log{"http://a/2", "http://a/3"}));
}

} // namespace

#include "LogFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// The random number and the test's name in the folder's name keep tests run at the same time
// apart.
class LogFileTest : public ::testing::Test {
protected:
    // The folder is only cleared, not created, so the log has to make it.
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("varnel-log-" + std::to_string(std::random_device()()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Binary mode keeps line breaks as they are stored, so sizes can be compared with the limit. A
    // file that cannot be opened reads as empty text.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
};

TEST_F(LogFileTest, LinesGoToTheFileWithTheirTimeEscapedAndFlushedAtOnce) {
    text::LogFile log(m_folder / "state" / "varnel", "varnel", 4096, 3);
    log.Write(u"start: Varnel");
    log.Write(u"page: notice "
              u"\u201C\u6B64\u9875\u9762\u5DF2\u505C\u6B62\u8FD0\u884C\u3002\u201D\nforged: line");
    // Read while the log is still open: nothing waits in a buffer.
    const std::string text = Read(m_folder / "state" / "varnel" / "varnel.log");
    std::istringstream lines(text);
    std::string first, second, third;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, third)) << text;
    // "YYYY-MM-DD HH:MM:SS " before each line.
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(first[4], '-');
    EXPECT_EQ(first[13], ':');
    EXPECT_EQ(first.substr(20), "start: Varnel");
    EXPECT_EQ(second.substr(20),
              "page: notice \u201C\u6B64\u9875\u9762\u5DF2\u505C\u6B62\u8FD0\u884C\u3002\u201D"
              "\\nforged: line");
}

TEST_F(LogFileTest, AFullFileMovesAsideAndOnlySoManyAreKept) {
    constexpr std::uintmax_t bound = 1000;
    const std::u16string line(70, u'x');      // 91 bytes with its time and line break
    for (int start = 0; start < 5; ++start) { // the program started again and again
        text::LogFile log(m_folder, "varnel", bound, 3);
        for (int i = 0; i < 40; ++i)
            log.Write(line);
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(fs::exists(log.PathOf(n))) << n;
            EXPECT_LE(fs::file_size(log.PathOf(n)), bound) << n;
        }
        EXPECT_FALSE(fs::exists(log.PathOf(3)));
    }
    // Each full file holds as many whole lines as fit, the newest line in the current one.
    EXPECT_EQ(fs::file_size(m_folder / "varnel.1.log"), 10u * 91u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder))
        ++files;
    EXPECT_EQ(files, 3u);
}

// Of the 64 bytes, the time takes 20 and the line break 1, which leaves 43: room for 14 whole
// characters of three bytes each.
TEST_F(LogFileTest, ALineLongerThanAFileIsCutAtACharacter) {
    text::LogFile log(m_folder, "varnel", 64, 2);
    log.Write(std::u16string(100, u'\u4E2D')); // three bytes each
    const std::string text = Read(log.PathOf(0));
    EXPECT_LE(text.size(), 64u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ((text.size() - 1 - 20) % 3, 0u) << text; // whole characters after the time
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeKeepsNothingAndFailsNothing) {
    std::ofstream(m_folder.string() + "-file") << "a file where the folder would be";
    text::LogFile log(fs::path(m_folder.string() + "-file") / "varnel", "varnel", 1000, 3);
    log.Write(u"start");
    log.Write(u"end");
    EXPECT_FALSE(fs::exists(log.PathOf(0)));
    fs::remove(m_folder.string() + "-file");
}

#ifndef _WIN32
// Whatever stands in the log file's place that somebody could have put there to have the program
// write elsewhere or wait for ever (a link to another file, a named pipe) is not written through:
// nothing is logged, and the link's target is left as it was.
TEST_F(LogFileTest, ALinkOrAPipeInTheFilesPlaceIsNotWrittenThrough) {
    fs::create_directories(m_folder);
    const fs::path target = m_folder / "someone-elses.txt";
    std::ofstream(target) << "theirs\n";
    fs::create_symlink(target, m_folder / "varnel.log");
    {
        text::LogFile log(m_folder, "varnel", 1000, 3);
        log.Write(u"start");
    }
    EXPECT_EQ(Read(target), "theirs\n");
    fs::remove(m_folder / "varnel.log");
    ASSERT_EQ(mkfifo((m_folder / "varnel.log").c_str(), 0600), 0);
    text::LogFile log(m_folder, "varnel", 1000, 3);
    log.Write(u"start"); // returns: no reader is waited for
    EXPECT_TRUE(fs::is_fifo(m_folder / "varnel.log"));
}
#endif

// Where the full file cannot be moved aside (an older one that cannot be replaced stands in
// the way), it begins again rather than outgrowing its bound.
TEST_F(LogFileTest, AFileThatCannotMoveAsideStaysWithinItsBound) {
    constexpr std::uintmax_t bound = 1000;
    fs::create_directories(m_folder / "varnel.1.log");
    std::ofstream(m_folder / "varnel.1.log" / "in-the-way") << "x";
    text::LogFile log(m_folder, "varnel", bound, 2);
    for (int i = 0; i < 100; ++i)
        log.Write(std::u16string(70, u'x'));
    EXPECT_LE(fs::file_size(log.PathOf(0)), bound);
    EXPECT_GT(fs::file_size(log.PathOf(0)), 0u);
}

} // namespace

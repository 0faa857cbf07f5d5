/*
 * Runs the shortcut installer on a real temporary home folder and checks the desktop entry it
 * leaves there. The fixture builds the home, Install plays one start of the program, and the tests
 * read the file back or look for its absence. Entries are also given to the external
 * desktop-file-validate, which must be installed. The last test checks the text of an entry alone,
 * without touching the disk.
 */
#include "AnsiCodePage.h"
#include "ShortcutShellXdg.h"
#include "VarnelConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A home folder of its own for each test, with a desktop in it.
class ShortcutInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/varnel-home-XXXXXX";
        home = mkdtemp(pattern);
        fs::create_directories(home / "Desktop");
        fs::create_directories(home / ".config");
    }
    void TearDown() override { fs::remove_all(home); }

    // Each call builds a new shell, so a second call knows of the first only through what is on
    // disk, as a second start would. The program's path is only a name here: no test creates a
    // file at it.
    std::string Install(const fs::path& program) {
        desktop::XdgShortcutShell shell(text::FromUtf8(program.string()), home.string(),
                                        (home / ".config").string());
        std::string name;
        desktop::InstallShortcuts(name, shell);
        return name;
    }
    // A file that cannot be opened reads as an empty string, so a test that needs the entry
    // asserts first that it exists.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    fs::path Shortcut() const { return home / "Desktop" / "Varnel.desktop"; }

    fs::path home;
};

TEST_F(ShortcutInstallerTest, FirstStartWritesAValidExecutableEntry) {
    const fs::path program = home / "apps" / "varnel" / "varnel";
    EXPECT_EQ(Install(program), "Varnel");
    ASSERT_TRUE(fs::exists(Shortcut()));
    const std::string entry = Read(Shortcut());
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    // The line breaks on both sides make the match cover a whole line: a value with anything added
    // after it fails.
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Varnel\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"" + program.string() + "\"\n"), std::string::npos);
    // The comment of the entry is the path of the desktop folder, not a description of the
    // program.
    EXPECT_NE(entry.find("\nComment=" + (home / "Desktop").string() + "\n"), std::string::npos);
    EXPECT_NE(entry.find(std::string("\nIcon=") + config::AppId + "\n"), std::string::npos);
    // A file created through a standard stream gets no execute permission, so the installer has to
    // add it itself.
    EXPECT_TRUE((fs::status(Shortcut()).permissions() & fs::perms::owner_exec) != fs::perms::none);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "Desktop"), fs::directory_iterator()), 1);
    const std::string validate = "desktop-file-validate '" + Shortcut().string() + "'";
    // Looked for separately, so that a missing tool is not mistaken for an invalid entry: both
    // would make the command below return something other than 0.
    ASSERT_EQ(std::system("command -v desktop-file-validate >/dev/null"), 0)
        << "desktop-file-validate (Debian desktop-file-utils) is needed";
    EXPECT_EQ(std::system(validate.c_str()), 0);
}

TEST_F(ShortcutInstallerTest, AnExistingFileIsNeverReplaced) {
    const fs::path program = home / "apps" / "varnel";
    Install(program);
    const auto written = fs::last_write_time(Shortcut());
    Install(program); // the second start
    EXPECT_EQ(fs::last_write_time(Shortcut()), written);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // next Install looks. The entry stays as it is even though it names another program than the
    // one now starting.
    std::ofstream(Shortcut()) << "[Desktop Entry]\nExec=/old/place/varnel\n";
    Install(home / "elsewhere" / "varnel");
    EXPECT_EQ(Read(Shortcut()), "[Desktop Entry]\nExec=/old/place/varnel\n");
}

TEST_F(ShortcutInstallerTest, AProgramInTheDesktopFolderItselfGetsNone) {
    Install(home / "Desktop" / "varnel");
    EXPECT_FALSE(fs::exists(Shortcut()));
    // The call above wrote nothing, so an entry found now can only come from this one.
    Install(home / "Desktop" / "games" / "varnel"); // a subfolder is another folder
    EXPECT_TRUE(fs::exists(Shortcut()));
}

TEST_F(ShortcutInstallerTest, FoldersThatDifferOnlyInCaseDiffer) {
    // Taken without regard to case, this folder would be the desktop itself and no shortcut would
    // be written, as in the test before.
    Install(home / "desktop" / "varnel");
    EXPECT_TRUE(fs::exists(Shortcut()));
}

TEST_F(ShortcutInstallerTest, TheDesktopIsWhereUserDirsSaysItIs) {
    fs::create_directories(home / "Schreibtisch");
    // The download line comes first, so the desktop has to be found by its key and not by its
    // position, and $HOME has to be replaced by the home given to the shell.
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
        << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    Install(home / "apps" / "varnel");
    EXPECT_TRUE(fs::exists(home / "Schreibtisch" / "Varnel.desktop"));
    EXPECT_FALSE(fs::exists(Shortcut()));
    // The program in that desktop folder: none.
    fs::remove(home / "Schreibtisch" / "Varnel.desktop");
    Install(home / "Schreibtisch" / "varnel");
    EXPECT_FALSE(fs::exists(home / "Schreibtisch" / "Varnel.desktop"));
}

TEST_F(ShortcutInstallerTest, AMissingDesktopFolderWritesNothingAndSaysNothing) {
    fs::remove_all(home / "Desktop");
    Install(home / "apps" / "varnel");
    EXPECT_FALSE(fs::exists(Shortcut()));
}

// File names are UTF-8 here: a home whose name the bridge's code page cannot write still gets a
// shortcut that names the program where it is.
TEST_F(ShortcutInstallerTest, HomesNamedOutsideTheCodePage) {
    // The last name is split in two because a hex escape takes in every hex digit after it:
    // unsplit, the letter a would become part of \xAF.
    for (const char* user : {"j\xC3\xB6rg", "\xE7\x94\xA8\xE6\x88\xB7",
                             "Ma\xC3\xAF"
                             "a \xF0\x9F\x8E\xAE"}) {
        const fs::path userHome = home / user;
        fs::create_directories(userHome / "Desktop");
        const fs::path program = userHome / "games" / "varnel";
        desktop::XdgShortcutShell shell(text::FromUtf8(program.string()), userHome.string(),
                                        (userHome / ".config").string());
        std::string name;
        desktop::InstallShortcuts(name, shell);
        const fs::path shortcut = userHome / "Desktop" / "Varnel.desktop";
        ASSERT_TRUE(fs::exists(shortcut)) << user;
        const std::string entry = Read(shortcut);
        EXPECT_NE(entry.find("\nExec=\"" + program.string() + "\"\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find("\nComment=" + (userHome / "Desktop").string() + "\n"),
                  std::string::npos)
            << entry;
        EXPECT_EQ(std::system(("desktop-file-validate '" + shortcut.string() + "'").c_str()), 0)
            << user;
    }
}

// Two layers of escaping add up. Quoting puts a backslash before $, the double quote and the
// backslash, then every backslash is doubled as in any string value: $ ends as \\$ and one
// backslash as four. A percent sign is doubled, since a single one starts a field code. The
// comment gets the second layer only, so C:\desk has its backslash just doubled.
TEST(DesktopEntry, QuotesTheProgramAsDesktopEntriesRequire) {
    const std::string entry =
        desktop::DesktopEntry("/opt/my games/va$r\"nel%1\\x", "C:\\desk", "/i.png");
    EXPECT_NE(entry.find("\nExec=\"/opt/my games/va\\\\$r\\\\\"nel%%1\\\\\\\\x\"\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nComment=C:\\\\desk\n"), std::string::npos) << entry;
}

} // namespace

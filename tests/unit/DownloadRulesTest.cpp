#include "DownloadRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using browser::FitFileName;
using browser::SafeFileName;
using browser::UniqueFileName;
using browser::XdgDownloadFolder;

// Name limits here are counted in UTF-8 bytes, not in QString's UTF-16 units: one Chinese
// character is one unit but three bytes.
int Bytes(const QString& s) {
    return static_cast<int>(s.toUtf8().size());
}

// What the engine's temporary form of a name leaves for the name itself.
constexpr int Room = browser::MaxNameBytes - static_cast<int>(sizeof browser::TemporarySuffix - 1);

// Comparing as std::string lets a failed check print readable text.
std::string Std(const QString& s) {
    return s.toStdString();
}

TEST(SafeFileName, KeepsNoFolderAndNoCharacterAFileSystemRefuses) {
    const struct {
        const char16_t* suggested;
        const char16_t* expected;
    } cases[] = {
        {u"notes.txt", u"notes.txt"},
        {u"../../etc/passwd", u"passwd"},
        {u"C:\\Users\\x\\evil.exe", u"evil.exe"},
        {u"a\tb\u0001c\u007f.txt", u"a_b_c_.txt"},
        {u"what?<>|*:\".txt", u"what_______.txt"},
        {u"", u"download"},
        {u"folder/", u"download"},
        {u".bashrc", u"download.bashrc"},
        {u"存档 1.sav", u"存档 1.sav"},
        // What Windows drops or takes for a device.
        {u"notes.txt.", u"notes.txt"},
        {u"x. . ", u"x"},
        {u"...", u"download"},
        {u"CON", u"_CON"},
        {u"nul.txt", u"_nul.txt"},
        {u"Com1.tar.gz", u"_Com1.tar.gz"},
        {u"lpt¹", u"_lpt¹"},
        {u"aux .log", u"_aux .log"},
        {u"console.txt", u"console.txt"},
        {u"com10.txt", u"com10.txt"},
        {u"my con.txt", u"my con.txt"},
        // What would make the name show other than it is.
        {u"photo\u202Egnp.exe", u"photognp.exe"},
        {u"a\u200B\u200E\u200Fb\u2066\u2069\uFEFF.txt", u"ab.txt"},
        {u"setup\u2024exe", u"setup_exe"},
        {u"setup\uFF0Eexe", u"setup_exe"},
        {u"tag\U000E0065\U000E0078.txt", u"tag.txt"},
        {u"\u202E.exe", u"download.exe"},
        {u"x.\u200B", u"x"},
        {u"说明。txt", u"说明。txt"},
        // Controls beyond the first 32, and what breaks the line in the notice.
        {u"a\u0085b\u009B.txt", u"a_b_.txt"},
        {u"invoice.pdf\u2028\u2028\u2028.exe", u"invoice.pdf___.exe"},
        {u"invoice.pdf\u2029.exe", u"invoice.pdf_.exe"},
        // Blanks at the end, and characters that show as nothing.
        {u"notes.txt\u00A0", u"notes.txt"},
        {u"notes.txt\u3000\u3000", u"notes.txt"},
        {u"x. \u00A0.", u"x"},
        {u"invoice.pdf\u3164\u3164.exe", u"invoice.pdf__.exe"},
        {u"a\u115F\u1160\uFFA0b.txt", u"a___b.txt"},
        {u"invoice.pdf\u2800\u2800.exe", u"invoice.pdf__.exe"},
        {u"a\uFFFE\uFFFFb\uFDD0.txt", u"a__b_.txt"},
        // More of the dot's look-alikes.
        {u"setup\u00B7exe", u"setup_exe"},
        {u"setup\u0387exe", u"setup_exe"},
        {u"setup\u2027exe", u"setup_exe"},
        {u"setup\u2219exe", u"setup_exe"},
        {u"setup\u22C5exe", u"setup_exe"},
        {u"setup\u30FBexe", u"setup_exe"},
        {u"setup\u0660exe", u"setup_exe"},
        {u"setup\u06F0exe", u"setup_exe"},
        {u"setup\u2E31exe", u"setup_exe"},
        // Blanks inside a name, and letters of any script, stay.
        {u"存档\u3000一.sav", u"存档\u3000一.sav"},
        {u"caf\u00E9 \u00A0x.txt", u"caf\u00E9 \u00A0x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Std(SafeFileName(QString::fromUtf16(c.suggested))),
                  Std(QString::fromUtf16(c.expected)))
            << Std(QString::fromUtf16(c.suggested));
}

TEST(FitFileName, CutsWholeCharactersAndKeepsTheExtension) {
    const QString chinese = QString(100, QChar(0x5B58)) + QStringLiteral(".txt"); // 304 bytes
    // Room rather than the full limit is passed, so that the temporary suffix can still be added
    // to the fitted name.
    const QString fitted = FitFileName(chinese, Room);
    EXPECT_LE(Bytes(fitted), Room);
    // Each character here takes three bytes, so cutting whole ones can leave at most two bytes
    // unused.
    EXPECT_GT(Bytes(fitted), Room - 3); // no more cut than one character needs
    EXPECT_TRUE(fitted.endsWith(QStringLiteral(".txt")));
    // The last four units are ".txt"; everything before them must still be the original character,
    // with no replacement character at the cut.
    EXPECT_EQ(fitted.left(fitted.size() - 4), QString(fitted.size() - 4, QChar(0x5B58)));

    // Characters outside the basic plane are never split between their two halves.
    QString emoji;
    // Each of these takes two UTF-16 units and four UTF-8 bytes, so a cut by units could land in
    // the middle of one.
    for (int i = 0; i < 80; ++i)
        emoji += QString::fromUcs4(U"\U0001F3AE");
    const QString cut = FitFileName(emoji + QStringLiteral(".png"), 50);
    EXPECT_EQ(Std(cut), Std(QString::fromUtf8(cut.toUtf8())));
    // Of the 50 bytes, ".png" takes 4 and leaves 46. Eleven characters use 44 of them and a
    // twelfth would need 48, so the result has 48 bytes in all.
    EXPECT_EQ(Bytes(cut), 11 * 4 + 4); // eleven 4-byte characters and ".png"
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".png")));

    // An "extension" too long to be one is cut like the rest; a short name is left alone.
    const QString dotted = QStringLiteral("a.") + QString(300, QLatin1Char('b'));
    // The name is 302 one-byte characters, so the cut can meet the limit exactly. Keeping all 300
    // letters after the dot as an extension would make that impossible.
    EXPECT_EQ(Bytes(FitFileName(dotted, Room)), Room);
    EXPECT_EQ(FitFileName(QStringLiteral("short.tar.gz"), Room), QStringLiteral("short.tar.gz"));
}

// Each test gets its own fixture and so its own empty folder, which QTemporaryDir removes with its
// contents when the fixture is destroyed.
class UniqueFileNameTest : public ::testing::Test {
protected:
    // Creates an empty file, since only its name matters. A failed ASSERT_TRUE leaves this helper
    // but not the test that called it.
    void Make(const QString& name) {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Reserved entries are full paths, as Path builds them, not bare names.
    QString Unique(const QString& suggested, const QStringList& reserved = {}) {
        return UniqueFileName(QDir(m_dir.path()), suggested, reserved);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// The steps build on each other: each file made takes the name the previous call would have given.
// Case is ignored even where the file system tells cases apart, and the number goes before the
// whole of ".tar.gz", not just before ".gz".
TEST_F(UniqueFileNameTest, NumbersPastEveryNameTakenWhateverItsCase) {
    EXPECT_EQ(Unique(QStringLiteral("x.txt")), QStringLiteral("x.txt"));
    Make(QStringLiteral("X.TXT"));
    EXPECT_EQ(Unique(QStringLiteral("x.txt")), QStringLiteral("x (1).txt"));
    Make(QStringLiteral("x (1).Txt"));
    EXPECT_EQ(Unique(QStringLiteral("x.txt")), QStringLiteral("x (2).txt"));
    Make(QStringLiteral("archive.tar.gz"));
    EXPECT_EQ(Unique(QStringLiteral("archive.tar.gz")), QStringLiteral("archive (1).tar.gz"));
}

TEST_F(UniqueFileNameTest, ALinkIsTakenWhetherItLeadsAnywhereOrNot) {
    // The target "gone" is never created. Qt's exists check follows links and answers false for
    // such a link, so the name counts as taken only if links are looked for as well.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("gone")), Path(QStringLiteral("dangling.txt"))));
    EXPECT_EQ(Unique(QStringLiteral("dangling.txt")), QStringLiteral("dangling (1).txt"));
    Make(QStringLiteral("target"));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("target")), Path(QStringLiteral("live.txt"))));
    EXPECT_EQ(Unique(QStringLiteral("live.txt")), QStringLiteral("live (1).txt"));
}

TEST_F(UniqueFileNameTest, TemporaryFormsAndDownloadsUnderWayAreTaken) {
    // Another copy's download still arriving here, under the engine's temporary name.
    Make(QStringLiteral("save.dat.download"));
    // "save.dat" itself is free, but its temporary form would be the file that is already there.
    EXPECT_EQ(Unique(QStringLiteral("save.dat")), QStringLiteral("save (1).dat"));
    // Two downloads of the same name at once, and one named as another's temporary form.
    const QStringList underWay{Path(QStringLiteral("map.png"))};
    EXPECT_EQ(Unique(QStringLiteral("MAP.png"), underWay), QStringLiteral("MAP (1).png"));
    // The clash runs the other way here: the wanted name equals the temporary form of the reserved
    // "map.png".
    EXPECT_EQ(Unique(QStringLiteral("map.png.download"), underWay),
              QStringLiteral("map (1).png.download"));
    // Two names that Windows would make one: the second is numbered.
    const QStringList x{Path(QStringLiteral("x"))};
    // The trailing dot is dropped before the comparison, which is why the answer is "x (1)" and
    // not "x (1).".
    EXPECT_EQ(Unique(QStringLiteral("x."), x), QStringLiteral("x (1)"));
    // A download under way in another folder takes nothing here.
    EXPECT_EQ(Unique(QStringLiteral("map.png"), {QStringLiteral("/elsewhere/map.png")}),
              QStringLiteral("map.png"));
}

// The number takes four more bytes, so the stem has to be cut further for the second name. Adding
// " (1)" to a name already cut to fit could push it over Room.
TEST_F(UniqueFileNameTest, ALongNameFitsWithItsNumberAndTemporaryForm) {
    const QString longName = QString(100, QChar(0x5B58)) + QStringLiteral(".txt");
    const QString first = Unique(longName);
    EXPECT_LE(Bytes(first), Room);
    // Creating the fitted name, not the long one, is what makes the second call find a clash.
    Make(first);
    const QString second = Unique(longName);
    EXPECT_NE(second, first);
    EXPECT_LE(Bytes(second), Room);
    EXPECT_TRUE(second.endsWith(QStringLiteral(" (1).txt")));
}

// A source that gives no usable folder hands over to the next one. "$HOME" is expanded in the
// file's text but not in the environment value, where it is just a relative path and is passed
// over. "$HOMEX/dl" is not expanded either, because the variable's name goes on after HOME, and it
// falls to the default as a relative path.
TEST(XdgDownloadFolder, EnvironmentThenFileThenTheDefault) {
    const QString home = QStringLiteral("/home/u");
    const struct {
        const char* environment;
        const char* file;
        const char* expected;
    } cases[] = {
        {"/data/dl", "XDG_DOWNLOAD_DIR=\"/mnt/x\"", "/data/dl"},
        {"", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/u/Downloads"},
        {"", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", "/home/u/下载"},
        {"", "# XDG_DOWNLOAD_DIR=\"/nope\"\nXDG_MUSIC_DIR=\"/m\"\n  XDG_DOWNLOAD_DIR=\"/srv/a\"",
         "/srv/a"},
        {"", "XDG_DOWNLOAD_DIR=/srv/unquoted\n", "/srv/unquoted"},
        {"", "XDG_DOWNLOAD_DIR=\"/mnt/a \\\"b\\\"\"\n", "/mnt/a \"b\""},
        // The home folder itself, or a relative folder, is passed over.
        {"", "XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/u/Downloads"},
        {"", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/u/Downloads"},
        {"/home/u/", "", "/home/u/Downloads"},
        {"$HOME", "XDG_DOWNLOAD_DIR=\"/mnt/x\"", "/mnt/x"},
        {"relative/dl", "", "/home/u/Downloads"},
        {"dl", "XDG_DOWNLOAD_DIR=\"/mnt/x\"", "/mnt/x"},
        {"", "XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"", "/home/u/Downloads"},
        {"", "", "/home/u/Downloads"},
    };
    // Both inputs are decoded as UTF-8, which the case with a Chinese folder name depends on.
    for (const auto& c : cases)
        EXPECT_EQ(Std(XdgDownloadFolder(home, QString::fromUtf8(c.environment),
                                        QString::fromUtf8(c.file))),
                  c.expected)
            << "environment: " << c.environment << "\nfile: " << c.file;
}

} // namespace

#include "AnsiCodePage.h"

#include "DebugOutput.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

struct Case {
    std::u16string wide;
    std::string narrow;
};

TEST(AnsiCodePage, BuildsForCodePage936) {
    EXPECT_EQ(text::AnsiCodePage(), 936u);
}

TEST(AnsiCodePage, EncodesAndDecodesBothWays) {
    const std::vector<Case> cases = {
        {u"", ""},
        {u"check", "check"},
        {u"服务器：", Bytes({0xB7, 0xFE, 0xCE, 0xF1, 0xC6, 0xF7, 0xA3, 0xBA})},
        {u"\u6863\u6365", Bytes({0xB5, 0xB5, 0x92, 0xCC})},
        {u"游戏已经最小化", Bytes({0xD3, 0xCE, 0xCF, 0xB7, 0xD2, 0xD1, 0xBE, 0xAD, 0xD7, 0xEE, 0xD0,
                                   0xA1, 0xBB, 0xAF})},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::ToAnsi(c.wide), c.narrow) << text::ToUtf8(c.wide);
        EXPECT_EQ(text::FromAnsi(c.narrow), c.wide) << text::ToUtf8(c.wide);
    }
}

// The program's own texts held in code page 936 read the same on a system of another code page.
// Under Wine the test also runs with code page 1252 (VARNEL_EXPECTED_CODE_PAGE says which),
// where the system's own conversion gets them wrong.
TEST(CodePage936, TheProgramsOwnTextsReadTheSameWhateverTheSystemsCodePage) {
    const std::string hidden = Bytes({0xD3, 0xCE, 0xCF, 0xB7, 0xD2, 0xD1, 0xBE, 0xAD, 0xD7, 0xEE,
                                      0xD0, 0xA1, 0xBB, 0xAF});
    EXPECT_EQ(text::FromCodePage936(hidden), u"游戏已经最小化");
    EXPECT_EQ(text::FromCodePage936("F9 \xA1\xA3"), u"F9 。");
    EXPECT_EQ(text::FromCodePage936(""), u"");
    if (const char* expected = std::getenv("VARNEL_EXPECTED_CODE_PAGE")) {
        EXPECT_EQ(text::AnsiCodePage(), static_cast<unsigned>(std::stoul(expected)));
        if (text::AnsiCodePage() != 936) {
            EXPECT_NE(text::FromAnsi(hidden), u"游戏已经最小化");
        }
    }
}

TEST(AnsiCodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
    const std::vector<Case> cases = {
        {u"\u0E01", "?"},     // Thai
        {u"x\xD800y", "x?y"}, // a lone high surrogate
        {u"\xDC00", "?"},     // a lone low surrogate
        {u"\xD83D", "?"},     // a high surrogate at the very end
        {u"http://\u0E01.example/", "http://?.example/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::ToAnsi(c.wide), c.narrow) << text::ToUtf8(c.wide);
}

// A message's units converted from its bytes where they lie, appended: long ASCII runs broken
// by other characters at any place, a unit whose high byte is zero but is no ASCII, an odd last
// byte.
TEST(AnsiCodePage, ConvertsUnitsFromTheirLittleEndianBytes) {
    const std::u16string a40(40, u'a');
    const std::string n40(40, 'a');
    const std::vector<Case> cases = {
        {u"", ""},
        {a40, n40},
        {a40 + u"服务器" + a40.substr(0, 17),
         n40 + Bytes({0xB7, 0xFE, 0xCE, 0xF1, 0xC6, 0xF7}) + n40.substr(0, 17)},
        {a40.substr(0, 15) + u"é" + a40.substr(0, 16) + u"\u0E01",
         n40.substr(0, 15) + Bytes({0xA8, 0xA6}) + n40.substr(0, 16) + "?"},
        {u"x\xD800" + a40, "x?" + n40},
    };
    for (const Case& c : cases)
        for (const bool odd : {false, true}) {
            std::vector<std::uint8_t> bytes;
            for (const char16_t unit : c.wide) {
                bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
            }
            if (odd)
                bytes.push_back(0x41);
            std::string out = ">";
            text::AppendAnsiFromUtf16Le(bytes, out);
            EXPECT_EQ(out, ">" + c.narrow) << text::ToUtf8(c.wide) << " odd " << odd;
        }
}

// Off Windows the conversion is the project's own: a character outside the Basic Multilingual
// Plane is one "?", a byte the code page does not define decodes to "?". On Windows the system
// decides both.
TEST(AnsiCodePage, OwnConversionOfWhatTheCodePageLacks) {
#ifdef _WIN32
    GTEST_SKIP() << "the system's own conversion";
#endif
    EXPECT_EQ(text::ToAnsi(u"a\U0001F600b"), "a?b");
    EXPECT_EQ(text::FromAnsi(Bytes({'a', 0xFF, 'b'})), u"a?b");
    EXPECT_EQ(text::FromAnsi(Bytes({'a', 0xB7})), u"a?"); // a lead byte with nothing after it
}

TEST(Utf8, RoundTripsEveryPlane) {
    const std::u16string text = u"a\u00E9\u670D\U0001F600";
    EXPECT_EQ(text::ToUtf8(text), "a\xC3\xA9\xE6\x9C\x8D\xF0\x9F\x98\x80");
    EXPECT_EQ(text::FromUtf8(text::ToUtf8(text)), text);
    EXPECT_EQ(text::FromUtf8("a\xFF"), u"a\uFFFD");
    EXPECT_EQ(text::FromUtf8("\xE6\x9C"), u"\uFFFD\uFFFD");
}

TEST(DebugOutput, GoesToTheInstalledSinkWhole) {
    std::vector<std::u16string> lines;
    const text::DebugSink previous =
        text::SetDebugSink([&](std::u16string_view line) { lines.emplace_back(line); });
    text::DebugOutput(u"TCP断开连接：now");
    text::SetDebugSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"TCP断开连接：now");
}

TEST(DebugOutput, ControlCharactersFromOutsideStayOnOneLine) {
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"plain 服务器：x", u"plain 服务器：x"},
        {u"'1\n2' is not a valid integer value", u"'1\\n2' is not a valid integer value"},
        {u"a\r\nb\tc", u"a\\r\\nb\\tc"},
        {std::u16string(u"a\0b\x1B[2Jc\x7F", 9), u"a\\u0000b\\u001B[2Jc\\u007F"},
        {u"x\u0085y\u2028z\u2029", u"x\\u0085y\\u2028z\\u2029"},
        {u"C:\\dir", u"C:\\dir"}, // a backslash alone is no control character
    };
    std::vector<std::u16string> lines;
    const text::DebugSink previous =
        text::SetDebugSink([&](std::u16string_view line) { lines.emplace_back(line); });
    for (const auto& c : cases)
        text::DebugOutput(c.in);
    text::SetDebugSink(previous);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], cases[i].out) << i;
        EXPECT_EQ(text::SingleLine(lines[i]), lines[i]) << i; // escaping twice changes nothing
    }
}

TEST(LocalDateTime, IsDateBlankTime) {
    const std::u16string now = text::LocalDateTimeText();
    const std::size_t blank = now.find(u' ');
    ASSERT_NE(blank, std::u16string::npos);
    EXPECT_NE(now.find(u':', blank), std::u16string::npos); // the time after the blank
    EXPECT_NE(now.substr(0, blank).find_first_of(u"/-."), std::u16string::npos);
}

} // namespace

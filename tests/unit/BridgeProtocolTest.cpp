/*
 * Checks how the bridge turns the bytes of one incoming message into an Outcome, which holds a
 * reply, a close flag, an optional error text and an action for the program to carry out. The
 * protocol tests build their bytes with the small helpers below and send them through Handle to
 * HandleMessage as one of two server kinds. Policy requests and HTTP requests are recognised in
 * single bytes, while commands are read as little-endian UTF-16 and split into fields.
 * SplitFields, FieldReader and ParseInteger are also tested alone with tables of input and
 * expected result. No state passes from one test to the next.
 */
#include "BridgeProtocol.h"

#include "AnsiCodePage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using bridge::BalloonIcon;
using bridge::HandleMessage;
using bridge::JumpTo;
using bridge::Outcome;
using bridge::ServerKind;
using bridge::ShowTip;

// Widens each character to one byte and adds no closing zero, so a test that wants a zero byte has
// to append it or pass a string that contains one.
std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Lays each unit out low byte first, so 服 (U+670D) becomes 0x0D, 0x67. Zeros inside the view are
// kept, and the result has an even length.
std::vector<std::uint8_t> Utf16(std::u16string_view s) {
    std::vector<std::uint8_t> out;
    for (char16_t c : s) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

// Spells out expected replies byte by byte, which keeps the expectations independent of the
// conversion under test and of the encoding of this source.
std::string Hex(std::initializer_list<unsigned char> bytes) {
    return {bytes.begin(), bytes.end()};
}

// HandleMessage takes the connection count as a callback, so the plain number is wrapped in one
// here. Tests that don't care about the count get 1.
Outcome Handle(ServerKind kind, const std::vector<std::uint8_t>& message, std::size_t count = 1) {
    return HandleMessage(kind, message, [count] { return count; });
}

// The eight bytes of 服务器： in code page 936. An unrecognised message is answered with this prefix
// followed by its own text.
const std::string EchoPrefix = Hex({0xB7, 0xFE, 0xCE, 0xF1, 0xC6, 0xF7, 0xA3, 0xBA});

TEST(BridgeProtocol, WorkedExampleByteForByte) {
    // 1. The runtime's policy request with its zero byte.
    std::vector<std::uint8_t> policy = Bytes("<policy-file-request/>");
    // The zero byte goes on after the text because Bytes adds none; the request has to be
    // recognised with it in place.
    policy.push_back(0);
    Outcome o = Handle(ServerKind::Game, policy);
    // The reply is 112 characters and ends with the closing tag; a zero byte sent after it would
    // make the size 113.
    EXPECT_EQ(o.reply.size(), 112u);
    EXPECT_EQ(o.reply,
              "<?xml version=\"1.0\" ?> <cross-domain-policy> <allow-access-from domain=\"*\" "
              "to-ports=\"*\"/> </cross-domain-policy>");
    EXPECT_TRUE(o.close);
    EXPECT_FALSE(o.error);

    // 2. "check" as UTF-16: "count:1".
    o = Handle(ServerKind::Game, {0x63, 0x00, 0x68, 0x00, 0x65, 0x00, 0x63, 0x00, 0x6B, 0x00});
    EXPECT_EQ(o.reply, Hex({0x63, 0x6F, 0x75, 0x6E, 0x74, 0x3A, 0x31}));
    EXPECT_FALSE(o.close);

    // 3. A balloon and no reply.
    o = Handle(ServerKind::Game, Utf16(u"showTip#Notice#Saved#1"));
    EXPECT_EQ(o.reply, "");
    EXPECT_EQ(std::get<ShowTip>(o.action), (ShowTip{u"Notice", u"Saved", BalloonIcon::Info, true}));

    // 4. The echo of hello.
    o = Handle(ServerKind::Game, {0x68, 0x00, 0x65, 0x00, 0x6C, 0x00, 0x6C, 0x00, 0x6F, 0x00});
    EXPECT_EQ(o.reply, EchoPrefix + "hello");
    // Eight prefix bytes and five letters: the reply has one byte for each ASCII character
    // although the message used two.
    EXPECT_EQ(o.reply.size(), 13u);

    // 5. "check" as single bytes reads as two Chinese characters, echoed.
    o = Handle(ServerKind::Game, Bytes("check"));
    // The five bytes pair up as 0x6863 and 0x6365, and the fifth, 0x6B, has no partner and is
    // dropped. Each of the two characters takes two bytes in the reply.
    EXPECT_EQ(o.reply, EchoPrefix + Hex({0xB5, 0xB5, 0x92, 0xCC}));
    EXPECT_FALSE(o.error);
}

// Bytes up to the blank are trimmed from both ends before an exact, case-sensitive comparison. The
// trim takes zeros and control characters such as 0x01 as well, but not 0x7F.
TEST(BridgeProtocol, PolicyRequestNeedsTheTrimmedTextExactly) {
    struct Case {
        const char* name;
        std::string bytes;
        bool policy;
    };
    // The zero-byte case passes its length, 2 + 22 + 1 = 25, because a string built from the bare
    // literal would end at its first zero.
    const std::vector<Case> cases = {
        {"bare", "<policy-file-request/>", true},
        {"blanks and line breaks", " \r\n\t<policy-file-request/>\r\n ", true},
        {"zero bytes around", std::string("\0\0<policy-file-request/>\0", 25), true},
        {"control characters", "\x01\x1F<policy-file-request/>\x7F", false}, // DEL is above U+0020
        {"capitals", "<POLICY-FILE-REQUEST/>", false},
        {"glued to other bytes", "<policy-file-request/>x", false},
        {"glued in front", "a<policy-file-request/>", false},
        {"first half only", "<policy-file-", false},
        {"inner blank", "<policy-file-request />", false},
    };
    for (const Case& c : cases) {
        const Outcome o = Handle(ServerKind::Launcher, Bytes(c.bytes));
        // The close flag and the policy answer must appear together or not at all, so both are
        // compared with the same expectation.
        EXPECT_EQ(o.close, c.policy) << c.name;
        EXPECT_EQ(o.reply == bridge::PolicyAnswer, c.policy) << c.name;
    }
}

TEST(BridgeProtocol, UnrecognisedPolicyGoesDownTheCommandPath) {
    // Ten single bytes read as five wide characters that name no command: echoed.
    const Outcome o = Handle(ServerKind::Launcher, Bytes("<POLICY-FILE-REQUEST/>"));
    EXPECT_FALSE(o.close);
    // Only the eight prefix bytes are compared, since the rest of the echo is whatever characters
    // the paired bytes happen to form.
    EXPECT_EQ(o.reply.substr(0, 8), EchoPrefix);
}

// Fields end at #, at a blank or at a control character, and a quoted field may contain these.
// Inside quotes a doubled quote stands for one, a missing closing quote is tolerated, and a zero
// unit outside quotes ends the whole text.
TEST(SplitFields, FollowsTheSplittingTable) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> fields;
    };
    // A # at the very end leaves an empty last field, but one followed by a blank does not: a#
    // gives two fields and a# with a blank gives one. The literal with \x01 is written in two
    // parts because the c after it would otherwise be read as a third hex digit.
    const std::vector<Case> cases = {
        {u"check", {u"check"}},
        {u"showTip#Title#Text#1", {u"showTip", u"Title", u"Text", u"1"}},
        {u"showTip#Hello World#x#1", {u"showTip", u"Hello", u"World", u"x", u"1"}},
        {u"showTip#\"Hello World\"#x#1", {u"showTip", u"Hello World", u"x", u"1"}},
        {u"  check  ", {u"check"}},
        {u"check x", {u"check", u"x"}},
        {u"a##b", {u"a", u"", u"b"}},
        {u"#a", {u"", u"a"}},
        {u"a#", {u"a", u""}},
        {u"a# ", {u"a"}},
        {u"\"a\"\"b\"", {u"a\"b"}},
        {u"   ", {}},
        {u"", {}},
        {std::u16string(u"\0check", 6), {}},
        {std::u16string(u"check\0jumpto", 12), {u"check"}},
        {u"\"unclosed # text", {u"unclosed # text"}},
        {u"\"\"#x", {u"", u"x"}},
        {u"\"a\"b", {u"a", u"b"}},
        {u"a\tb\x01"
         u"c",
         {u"a", u"b", u"c"}},
        {u"a # b", {u"a", u"b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge::SplitFields(c.text), c.fields) << text::ToUtf8(c.text);
}

// A field read with a bound is the field read without one, or, past the bound, nothing and no
// more fields; the text beyond is not looked at.
TEST(FieldReader, BoundedReadStopsPastTheBound) {
    struct Case {
        std::u16string text;
        std::optional<std::u16string> field;
        bool longer;
    };
    // The bound of five counts characters of the finished field, not of the raw text. Between its
    // quotes ch""ck is six units but reads as the five of ch"ck and fits, while ch""eck reads as
    // six and is too long.
    const std::vector<Case> cases = {
        {u"check", u"check", false},
        {u"checks", std::nullopt, true},
        {u"check#x", u"check", false},
        {u"  chec k", u"chec", false},
        {u"\"check\"", u"check", false},
        {u"\"check", u"check", false},
        {u"\"checks\"", std::nullopt, true},
        {u"\"ch\"\"ck\"", u"ch\"ck", false},
        {u"\"ch\"\"eck\"", std::nullopt, true},
        {u"#x", u"", false},
        {u"", std::nullopt, false},
        {std::u16string(u"\0check", 6), std::nullopt, false},
        {std::u16string(u"chec\0kx", 7), u"chec", false},
    };
    for (const Case& c : cases) {
        bridge::FieldReader reader(c.text);
        // Starts as the opposite of what is expected, so the check below fails if Next leaves the
        // flag unset in either case.
        bool longer = !c.longer;
        EXPECT_EQ(reader.Next(5, longer), c.field) << text::ToUtf8(c.text);
        EXPECT_EQ(longer, c.longer) << text::ToUtf8(c.text);
        if (c.longer) {
            // After an overlong field the reader is finished; reading on would return the tail of
            // that field as if it were a new one.
            EXPECT_EQ(reader.Next(), std::nullopt) << text::ToUtf8(c.text);
        }
    }
}

// The whole text must be a number that fits 32 bits. Blanks around it, a prefix without digits and
// an exponent give nothing.
TEST(ParseInteger, AcceptsDecimalAndTheThreeHexForms) {
    struct Case {
        std::u16string text;
        std::optional<std::int32_t> value;
    };
    // Hex digits fill the 32-bit pattern, so $FFFFFFFF is -1 while the decimal 2147483648 is out
    // of range. The smallest value is written as -2147483647 - 1 because 2147483648 does not fit
    // an int before the minus is applied.
    const std::vector<Case> cases = {
        {u"0", 0},
        {u"3", 3},
        {u"-7", -7},
        {u"+7", 7},
        {u"007", 7},
        {u"$1F", 31},
        {u"x1f", 31},
        {u"X1F", 31},
        {u"0x1F", 31},
        {u"0X1f", 31},
        {u"-$10", -16},
        {u"$FFFFFFFF", -1},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"2147483648", std::nullopt},
        {u"$100000000", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"$", std::nullopt},
        {u"0x", std::nullopt},
        {u"1.0", std::nullopt},
        {u" 1", std::nullopt},
        {u"1 ", std::nullopt},
        {u"one", std::nullopt},
        {u"1e3", std::nullopt},
        {u"$G", std::nullopt},
        {u"\uFF11", std::nullopt}, // a full-width digit is no digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge::ParseInteger(c.text), c.value) << text::ToUtf8(c.text);
}

// The number in a list index error is the position of the first field that was needed but missing,
// with the command itself at 0. A message without any field therefore fails at 0, and jumpto alone
// fails at 1.
TEST(BridgeProtocol, ErrorsNameTheirPosition) {
    struct Case {
        const char* name;
        ServerKind kind;
        std::vector<std::uint8_t> bytes;
        std::u16string error;
    };
    // In the last case the unquoted blank splits the title, giving showTip, Hello, World, Saved,
    // 1. Position 3, where the icon number is read, then holds Saved, and the final 1 is never
    // reached.
    const std::vector<Case> cases = {
        {"one byte",
         ServerKind::Game,
         {0x41},
         u"No mapping for the Unicode character exists in the target multi-byte code page"},
        {"one blank", ServerKind::Game, {0x20, 0x00}, u"List index out of bounds (0)"},
        {"starts with zero", ServerKind::Launcher, Utf16(std::u16string(u"\0check", 6)),
         u"List index out of bounds (0)"},
        {"jumpto alone", ServerKind::Launcher, Utf16(u"jumpto"), u"List index out of bounds (1)"},
        {"showTip alone", ServerKind::Game, Utf16(u"showTip"), u"List index out of bounds (1)"},
        {"showTip title only", ServerKind::Game, Utf16(u"showTip#T"),
         u"List index out of bounds (2)"},
        {"showTip without icon", ServerKind::Game, Utf16(u"showTip#T#X"),
         u"List index out of bounds (3)"},
        {"showTip icon not a number", ServerKind::Game, Utf16(u"showTip#T#X#warn"),
         u"'warn' is not a valid integer value"},
        {"showTip empty icon", ServerKind::Game, Utf16(u"showTip#T#X#"),
         u"'' is not a valid integer value"},
        {"title with a blank shifts the fields", ServerKind::Game,
         Utf16(u"showTip#Hello World#Saved#1"), u"'Saved' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        const Outcome o = Handle(c.kind, c.bytes);
        // This has to be an assertion that ends the test, because the next line dereferences the
        // optional error.
        ASSERT_TRUE(o.error) << c.name;
        EXPECT_EQ(*o.error, c.error) << c.name;
        EXPECT_EQ(o.reply, "") << c.name;
    }
}

// An Outcome can carry an error and an action together. The fields read before the failure are
// set, the others stay empty, and the last member is true only when the whole command was read.
// Without even a title there is no action.
TEST(BridgeProtocol, ShowTipSetsWhatItReachedBeforeFailing) {
    Outcome o = Handle(ServerKind::Game, Utf16(u"showTip#T"));
    EXPECT_EQ(std::get<ShowTip>(o.action), (ShowTip{u"T", std::nullopt, std::nullopt, false}));
    o = Handle(ServerKind::Game, Utf16(u"showTip#Hello World#Saved#1"));
    EXPECT_EQ(std::get<ShowTip>(o.action), (ShowTip{u"Hello", u"World", std::nullopt, false}));
    o = Handle(ServerKind::Game, Utf16(u"showTip"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(o.action));
}

// The icon goes through the integer reader, so $2 means 2. A valid number outside 0 to 3 is no
// error: the command counts as complete but names no icon.
TEST(BridgeProtocol, ShowTipIconNumbers) {
    const std::vector<std::pair<std::u16string, std::optional<BalloonIcon>>> cases = {
        {u"0", BalloonIcon::None},     {u"1", BalloonIcon::Info}, {u"2", BalloonIcon::Warning},
        {u"3", BalloonIcon::Error},    {u"7", std::nullopt},      {u"-1", std::nullopt},
        {u"$2", BalloonIcon::Warning},
    };
    for (const auto& [number, icon] : cases) {
        const Outcome o = Handle(ServerKind::Game, Utf16(u"showTip#T#X#" + number));
        EXPECT_FALSE(o.error);
        EXPECT_EQ(std::get<ShowTip>(o.action), (ShowTip{u"T", u"X", icon, true}))
            << text::ToUtf8(number);
    }
}

TEST(BridgeProtocol, CheckCountsConnectionsAndIgnoresWhatFollows) {
    for (const std::u16string msg : {u"check", u"check#anything", u"check anything", u"  check"}) {
        const Outcome o = Handle(ServerKind::Launcher, Utf16(msg), 3);
        EXPECT_EQ(o.reply, "count:3") << text::ToUtf8(msg);
    }
    EXPECT_EQ(Handle(ServerKind::Launcher, Utf16(u"check"), 12).reply, "count:12");
    // Only "check" asks for the count.
    bool asked = false;
    // Calls HandleMessage directly because Handle hides its callback, and whether that callback
    // runs is what is being tested.
    HandleMessage(ServerKind::Launcher, Utf16(u"hello"), [&] {
        asked = true;
        return std::size_t(1);
    });
    EXPECT_FALSE(asked);
}

// The first field decides after quotes are resolved, not the raw text. In "check"" the doubled
// quote is a literal one and the field never closes, so it reads check" and is no command; in
// "chec"k the field ends at the closing quote as chec.
TEST(BridgeProtocol, CommandsAreRecognisedAsTheSplittingRuleReadsThem) {
    struct Case {
        std::u16string message;
        bool check;
    };
    const std::vector<Case> cases = {
        {u"\"check\"", true},
        {u"\"check\"x", true},
        {u"\"check", true},
        {u"\"check\" ", true},
        {u"\"check\"#1", true},
        {u" \t\"check\"", true},
        {std::u16string(u"\"check\0x", 8), true},
        {u"\"check\"\"", false},
        {u"\"ch\"\"eck\"", false},
        {u"\"checkx\"", false},
        {u"checkx", false},
        {u"chec", false},
        {u"\"chec\"k", false},
        {u"\"\"check", false},
        {std::u16string(100, u' ') + u"\"check\"", true},
        {std::u16string(100, u'\t') + u"\"check\"\"", false},
        {u"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"check", false},
    };
    for (const Case& c : cases) {
        const Outcome o = Handle(ServerKind::Launcher, Utf16(c.message), 4);
        EXPECT_EQ(o.reply == "count:4", c.check) << text::ToUtf8(c.message);
        // The same decision as splitting the whole message.
        const std::vector<std::u16string> fields = bridge::SplitFields(c.message);
        // Ties the command recognition to SplitFields, so that a change to one that is not made to
        // the other shows up here.
        EXPECT_EQ(!fields.empty() && fields[0] == u"check", c.check) << text::ToUtf8(c.message);
    }
}

TEST(BridgeProtocol, AServersCommandAfterBlanksReadsItsFields) {
    const Outcome o = Handle(ServerKind::Game, Utf16(std::u16string(50, u' ') + u"showTip#T#X#1"));
    EXPECT_FALSE(o.error);
    EXPECT_EQ(std::get<ShowTip>(o.action), (ShowTip{u"T", u"X", BalloonIcon::Info, true}));
}

// The zero unit ends the reading, so a second command after it neither runs nor turns the message
// into an echo.
TEST(BridgeProtocol, CheckThenZeroThenJumptoIsOneCheck) {
    const Outcome o =
        Handle(ServerKind::Launcher, Utf16(std::u16string(u"check\0jumpto#x", 14)), 2);
    EXPECT_EQ(o.reply, "count:2");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(o.action));
}

TEST(BridgeProtocol, JumptoCutsEighteenCharacters) {
    const std::u16string marker = u"client://loadgame|";
    struct Case {
        std::u16string field;
        std::u16string address;
    };
    const std::vector<Case> cases = {
        {marker + u"http://g.test/", u"http://g.test/"},
        {u"XXXXXXXXXXXXXXXXXX", u""},   // exactly 18
        {u"XXXXXXXXXXXXXXXXXXy", u"y"}, // 19
        {u"short", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        const Outcome o = Handle(ServerKind::Launcher, Utf16(u"jumpto#" + c.field));
        EXPECT_FALSE(o.error);
        EXPECT_EQ(o.reply, "");
        EXPECT_EQ(std::get<JumpTo>(o.action).address, c.address) << text::ToUtf8(c.field);
    }
}

// A command of the other server is echoed like any unknown text, and so is Check, because names
// are compared with their case.
TEST(BridgeProtocol, EachServerKnowsOnlyItsOwnCommand) {
    Outcome o = Handle(ServerKind::Launcher, Utf16(u"showTip#T#X#1"));
    EXPECT_EQ(o.reply, EchoPrefix + "showTip#T#X#1");
    o = Handle(ServerKind::Game, Utf16(u"jumpto#http://x"));
    EXPECT_EQ(o.reply, EchoPrefix + "jumpto#http://x");
    o = Handle(ServerKind::Game, Utf16(u"Check"));
    EXPECT_EQ(o.reply, EchoPrefix + "Check");
}

// The echo repeats the message as it was read and not the split fields, so the #, the blanks and
// even a zero with the text after it survive.
TEST(BridgeProtocol, EchoKeepsEverythingButAnOddLastByte) {
    std::vector<std::uint8_t> msg = Utf16(std::u16string(u"a# b\0c 服", 8));
    msg.push_back(0x41); // odd byte: no part of the reading
    const Outcome o = Handle(ServerKind::Launcher, msg);
    EXPECT_EQ(o.reply, EchoPrefix + std::string("a# b\0c ", 7) + Hex({0xB7, 0xFE}));
    // Characters the code page lacks become question marks.
    EXPECT_EQ(Handle(ServerKind::Launcher, Utf16(u"x\u0E01")).reply, EchoPrefix + "x?");
}

// Either an HTTP request line or a line starting with Host: in any case is enough for refusal, and
// a bare line feed separates lines too. UTF-16 messages are not caught because a zero byte follows
// each ASCII letter.
TEST(BridgeProtocol, HttpRequestsAreRefusedWithoutReply) {
    const std::vector<std::string> requests = {
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:3581\r\n\r\n",
        "POST /x?y=1 HTTP/1.0\r\n",
        "OPTIONS * HTTP/1.1\r\n",
        "jumpto\r\nhost: 127.0.0.1\r\n",
        "anything\nHost: evil\n",
    };
    for (const std::string& r : requests) {
        const Outcome o = Handle(ServerKind::Launcher, Bytes(r));
        EXPECT_TRUE(o.error) << r;
        EXPECT_EQ(o.reply, "") << r;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(o.action)) << r;
    }
    // The plug-in's own messages never look like that.
    for (const std::u16string msg : {u"GET / HTTP/1.1", u"jumpto#http://x\r\nHost: y"})
        EXPECT_FALSE(Handle(ServerKind::Launcher, Utf16(msg)).error) << text::ToUtf8(msg);
    // These near misses may still fail for another reason, so only the refusal text itself is
    // ruled out.
    for (const std::string text : {"GET /", "GET  / HTTP/1.1", "Hostname: x", "a\nHost x"})
        EXPECT_FALSE(Handle(ServerKind::Launcher, Bytes(text)).error &&
                     *Handle(ServerKind::Launcher, Bytes(text)).error == u"HTTP request refused")
            << text;
}

} // namespace

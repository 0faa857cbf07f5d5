#include "BridgeProtocol.h"

#include "AnsiCodePage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace bridge {

const std::string_view PolicyAnswer =
    "<?xml version=\"1.0\" ?> <cross-domain-policy> <allow-access-from domain=\"*\" "
    "to-ports=\"*\"/> </cross-domain-policy>";

namespace {

constexpr char16_t Quote = u'"';
constexpr char16_t Delimiter = u'#';

// The echo's prefix, held as its code-page-936 bytes: "服务器：".
constexpr char EchoPrefix936[] = "\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA";

bool IsBlank(char16_t c) {
    return c >= 1 && c <= 0x20;
}

std::u16string Decimal(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

std::u16string OutOfBounds(std::size_t index) {
    return u"List index out of bounds (" + Decimal(static_cast<long long>(index)) + u")";
}

constexpr std::u16string_view PolicyRequest = u"<policy-file-request/>";
constexpr std::u16string_view Check = u"check";

// How many units of `s` are left once every unit up to 0x20 is stripped from both ends, and
// where they start.
template <typename Units> std::pair<std::size_t, std::size_t> StrippedOfBlanks(const Units& s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && s[first] <= 0x20)
        ++first;
    while (last > first && s[last - 1] <= 0x20)
        --last;
    return {first, last - first};
}

// The narrow reading, stripped of every character up to U+0020 at both ends, is the request.
bool IsPolicyRequest(std::span<const std::uint8_t> message) {
    // In an ASCII-compatible code page the characters up to U+0020 and those of the request are
    // single bytes of the same value, so unless the bytes so stripped number exactly as many as
    // the request has characters, the reading cannot be the request.
    if (StrippedOfBlanks(message).second != PolicyRequest.size())
        return false;
    const std::u16string narrow = text::FromAnsi(
        std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
    const auto [begin, count] = StrippedOfBlanks(narrow);
    return std::u16string_view(narrow).substr(begin, count) == PolicyRequest;
}

// Another program's web page can make the user's browser send an HTTP request to a loopback
// port, and its body may arrive in a read of its own. The plug-in never speaks HTTP, so a message
// that looks like a request is refused whole.
bool IsTokenChar(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool StartsWithRequestLine(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsTokenChar(static_cast<std::uint8_t>(s[i])))
        ++i;
    if (i == 0 || i >= s.size() || s[i] != ' ')
        return false;
    const std::size_t targetStart = ++i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\r' && s[i] != '\n')
        ++i;
    return i > targetStart && s.substr(i, 6) == " HTTP/";
}

bool HoldsHostHeader(std::string_view s) {
    for (std::size_t at = s.find('\n'); at != std::string_view::npos; at = s.find('\n', at + 1)) {
        const std::string_view line = s.substr(at + 1, 5);
        if (line.size() == 5 && (line[0] == 'H' || line[0] == 'h') &&
            (line[1] == 'O' || line[1] == 'o') && (line[2] == 'S' || line[2] == 's') &&
            (line[3] == 'T' || line[3] == 't') && line[4] == ':')
            return true;
    }
    return false;
}

bool IsHttpRequest(std::span<const std::uint8_t> message) {
    const std::string_view s(reinterpret_cast<const char*>(message.data()), message.size());
    return StartsWithRequestLine(s) || HoldsHostHeader(s);
}

// Unit `i` of a message: two bytes per code unit, little-endian, in order; an odd last byte
// takes no part.
char16_t UnitAt(std::span<const std::uint8_t> message, std::size_t i) {
    return static_cast<char16_t>(message[2 * i] | (message[2 * i + 1] << 8));
}

std::u16string WideReading(std::span<const std::uint8_t> message) {
    std::u16string wide(message.size() / 2, u'\0');
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(wide.data(), message.data(), wide.size() * 2);
    } else {
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i] = UnitAt(message, i);
    }
    return wide;
}

std::optional<BalloonIcon> IconOf(std::int32_t number) {
    switch (number) {
    case 0:
        return BalloonIcon::None;
    case 1:
        return BalloonIcon::Info;
    case 2:
        return BalloonIcon::Warning;
    case 3:
        return BalloonIcon::Error;
    default:
        return std::nullopt;
    }
}

// A field that a command needs and the message lacks fails at `index`, counted from 0 with the
// command's name.
Outcome Missing(std::size_t index) {
    Outcome out;
    out.error = OutOfBounds(index);
    return out;
}

Outcome JumpToOutcome(FieldReader& arguments) {
    const std::optional<std::u16string> address = arguments.Next();
    if (!address)
        return Missing(1);
    // The same cut as a load-game address's: the first 18 characters are not looked at.
    constexpr std::size_t cut = 18;
    Outcome out;
    out.action = JumpTo{address->size() > cut ? address->substr(cut) : std::u16string()};
    return out;
}

// Title and text are set as they are read, so a message that fails later still sets them.
Outcome ShowTipOutcome(FieldReader& arguments) {
    ShowTip tip;
    Outcome out;
    const auto fail = [&](std::u16string error) {
        out.error = std::move(error);
        if (tip.title)
            out.action = std::move(tip);
        return out;
    };
    if (!(tip.title = arguments.Next()))
        return fail(OutOfBounds(1));
    if (!(tip.text = arguments.Next()))
        return fail(OutOfBounds(2));
    const std::optional<std::u16string> icon = arguments.Next();
    if (!icon)
        return fail(OutOfBounds(3));
    const std::optional<std::int32_t> number = ParseInteger(*icon);
    if (!number)
        return fail(u"'" + *icon + u"' is not a valid integer value");
    tip.icon = IconOf(*number);
    tip.show = true;
    out.action = std::move(tip);
    return out;
}

constexpr ServerTraits LauncherTraits{
    .maxConnections = 0,
    .command = u"jumpto",
    .carryOut = JumpToOutcome,
    .checkCountsConnections = true,
    .connectedLine = u"",
    .disconnectedLine = u"TCP Disconnected：",
};

constexpr ServerTraits GameTraits{
    .maxConnections = 1,
    .command = u"showTip",
    .carryOut = ShowTipOutcome,
    .checkCountsConnections = false,
    .connectedLine = u"TCP连接成功：",
    .disconnectedLine = u"TCP断开连接：",
};

// Where an unquoted field that starts at `i` ends: at the first blank, #, U+0000 or the end.
std::size_t UnquotedFieldEnd(std::u16string_view text, std::size_t i) {
    while (i < text.size() && text[i] > 0x20 && text[i] != Delimiter)
        ++i;
    return i;
}

std::size_t SkipBlanks(std::u16string_view text, std::size_t i) {
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// The text ends at its end or at its first U+0000.
bool Ended(std::u16string_view text, std::size_t i) {
    return i >= text.size() || text[i] == 0;
}

} // namespace

FieldReader::FieldReader(std::u16string_view text) : m_text(text), m_at(SkipBlanks(text, 0)) {}

std::optional<std::u16string> FieldReader::Next() {
    bool longer = false;
    return Next(std::u16string::npos, longer);
}

std::optional<std::u16string> FieldReader::Next(std::size_t longest, bool& longer) {
    longer = false;
    if (std::exchange(m_owesEmptyField, false))
        return std::u16string();
    const std::u16string_view text = m_text;
    std::size_t i = m_at;
    if (Ended(text, i))
        return std::nullopt;
    const auto tooLong = [&] {
        longer = true;
        m_at = text.size();
        return std::nullopt;
    };
    std::u16string field;
    if (text[i] == Quote) {
        ++i;
        while (!Ended(text, i)) {
            const bool doubled = text[i] == Quote && !Ended(text, i + 1) && text[i + 1] == Quote;
            if (text[i] == Quote && !doubled) {
                ++i;
                break;
            }
            if (field.size() == longest)
                return tooLong();
            field += text[i];
            i += doubled ? 2 : 1;
        }
    } else {
        const std::size_t start = i;
        const std::size_t bound = longest == std::u16string::npos
                                      ? text.size()
                                      : std::min(text.size(), start + longest + 1);
        i = UnquotedFieldEnd(text.substr(0, bound), i);
        if (i - start > longest)
            return tooLong();
        field.assign(text.substr(start, i - start));
    }
    i = SkipBlanks(text, i);
    if (!Ended(text, i) && text[i] == Delimiter) {
        m_owesEmptyField = Ended(text, i + 1);
        i = SkipBlanks(text, i + 1);
    }
    m_at = i;
    return field;
}

std::vector<std::u16string> SplitFields(std::u16string_view text, std::size_t maxFields) {
    std::vector<std::u16string> fields;
    FieldReader reader(text);
    while (fields.size() < maxFields) {
        std::optional<std::u16string> field = reader.Next();
        if (!field)
            break;
        fields.push_back(std::move(*field));
    }
    return fields;
}

const ServerTraits& Traits(ServerKind kind) {
    return kind == ServerKind::Game ? GameTraits : LauncherTraits;
}

std::optional<std::int32_t> ParseInteger(std::u16string_view field) {
    std::size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        negative = field[i++] == u'-';
    int base = 10;
    if (i < field.size() && (field[i] == u'$' || field[i] == u'x' || field[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < field.size() && field[i] == u'0' &&
               (field[i + 1] == u'x' || field[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == field.size())
        return std::nullopt;
    // Hexadecimal spells the 32 bits, so $FFFFFFFF is -1; decimal must lie in range.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(negative ? (~value + 1) : value);
    return static_cast<std::int32_t>(bits);
}

namespace {

constexpr std::size_t LongestCommand =
    std::max({Check.size(), LauncherTraits.command.size(), GameTraits.command.size()});

// The first field of a message as a reader of the whole message gives it with
// `Next(longest, longer)`, from a look at no more of it than that reading can take: the blanks
// before the field, then the field between quotes with every unit a doubled quote, the closing
// quote and the unit after it.
std::optional<std::u16string> CommandOf(std::span<const std::uint8_t> message,
                                        std::size_t longest, bool& longer) {
    const std::size_t units = message.size() / 2;
    std::size_t first = 0;
    while (first < units && IsBlank(UnitAt(message, first)))
        ++first;
    char16_t look[2 * LongestCommand + 4];
    const std::size_t size = std::min({units - first, std::size(look), 2 * longest + 4});
    for (std::size_t i = 0; i < size; ++i)
        look[i] = UnitAt(message, first + i);
    FieldReader reader(std::u16string_view(look, size));
    return reader.Next(longest, longer);
}

} // namespace

Outcome HandleMessage(ServerKind kind, std::span<const std::uint8_t> message,
                      const std::function<std::size_t()>& connectionCount) {
    Outcome out;
    if (IsPolicyRequest(message)) {
        out.reply = PolicyAnswer;
        out.close = true;
        return out;
    }
    if (IsHttpRequest(message)) {
        out.error = u"HTTP request refused";
        return out;
    }
    if (message.size() < 2) {
        out.error =
            u"No mapping for the Unicode character exists in the target multi-byte code page";
        return out;
    }
    // The command, from a bounded look: a first field longer than every command's name is no
    // command, so it is not read through, and the message is read whole only for a command.
    const ServerTraits& traits = Traits(kind);
    const std::size_t longest = std::max(Check.size(), traits.command.size());
    bool longer = false;
    const std::optional<std::u16string> command = CommandOf(message, longest, longer);
    if (!command && !longer)
        return Missing(0);
    if (command == Check) {
        const std::size_t count = traits.checkCountsConnections ? connectionCount() : 1;
        out.reply = "count:" + std::to_string(count);
        return out;
    }
    if (command == traits.command) {
        const std::u16string wide = WideReading(message);
        FieldReader fields(wide);
        fields.Next();
        return traits.carryOut(fields);
    }
    // The echo: the prefix, then the message's units converted where they lie. The code page
    // keeps no state between characters: the prefix converts on its own.
    static const std::string prefix = text::ToAnsi(text::FromAnsi(EchoPrefix936));
    out.reply.reserve(prefix.size() + message.size());
    out.reply = prefix;
    text::AppendAnsiFromUtf16Le(message, out.reply);
    return out;
}

} // namespace bridge

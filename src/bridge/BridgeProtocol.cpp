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

// Two bytes per code unit, little-endian, in order; an odd last byte takes no part.
std::u16string WideReading(std::span<const std::uint8_t> message) {
    std::u16string wide(message.size() / 2, u'\0');
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(wide.data(), message.data(), wide.size() * 2);
    } else {
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<char16_t>(message[2 * i] | (message[2 * i + 1] << 8));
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

Outcome ShowTipOutcome(const std::vector<std::u16string>& fields) {
    Outcome out;
    ShowTip tip;
    if (fields.size() > 1)
        tip.title = fields[1];
    if (fields.size() > 2)
        tip.text = fields[2];
    if (fields.size() < 4) {
        out.error = OutOfBounds(fields.size());
    } else if (const std::optional<std::int32_t> number = ParseInteger(fields[3])) {
        tip.icon = IconOf(*number);
        tip.show = true;
    } else {
        out.error = u"'" + fields[3] + u"' is not a valid integer value";
    }
    if (tip.title)
        out.action = std::move(tip);
    return out;
}

} // namespace

namespace {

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

// Whether the splitting rule would give any field at all.
bool HasField(std::u16string_view text) {
    return !Ended(text, SkipBlanks(text, 0));
}

// Whether the first field the splitting rule gives is `name`, a word without blanks, #, quotes
// or U+0000, found without splitting the rest.
bool FirstFieldIs(std::u16string_view text, std::u16string_view name) {
    std::size_t i = SkipBlanks(text, 0);
    if (i < text.size() && text[i] == Quote) {
        // Quoted: the name, then the end of the text or a closing quote that is not doubled.
        ++i;
        const std::size_t close = i + name.size();
        return text.substr(i, name.size()) == name &&
               (Ended(text, close) ||
                (text[close] == Quote && (Ended(text, close + 1) || text[close + 1] != Quote)));
    }
    const std::size_t after = i + name.size();
    return text.substr(i, name.size()) == name &&
           (Ended(text, after) || IsBlank(text[after]) || text[after] == Delimiter);
}

} // namespace

std::vector<std::u16string> SplitFields(std::u16string_view text, std::size_t maxFields) {
    std::vector<std::u16string> fields;
    std::size_t i = SkipBlanks(text, 0);
    while (!Ended(text, i) && fields.size() < maxFields) {
        std::u16string field;
        if (text[i] == Quote) {
            ++i;
            while (!Ended(text, i)) {
                if (text[i] == Quote) {
                    if (!Ended(text, i + 1) && text[i + 1] == Quote) {
                        field += Quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            const std::size_t start = i;
            i = UnquotedFieldEnd(text, i);
            field.assign(text.substr(start, i - start));
        }
        fields.push_back(std::move(field));
        if (fields.size() == maxFields)
            break;
        i = SkipBlanks(text, i);
        if (!Ended(text, i) && text[i] == Delimiter) {
            if (Ended(text, i + 1))
                fields.emplace_back();
            i = SkipBlanks(text, i + 1);
        }
    }
    if (fields.size() > maxFields)
        fields.resize(maxFields);
    return fields;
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
    const std::u16string wide = WideReading(message);
    if (wide.empty()) {
        out.error =
            u"No mapping for the Unicode character exists in the target multi-byte code page";
        return out;
    }
    // Only a command is split into fields: most messages are echoed whole.
    if (!HasField(wide)) {
        out.error = OutOfBounds(0);
        return out;
    }
    if (FirstFieldIs(wide, u"check")) {
        const std::string count = std::to_string(connectionCount());
        out.reply = "count:" + count;
        return out;
    }
    if (kind == ServerKind::Launcher && FirstFieldIs(wide, u"jumpto")) {
        const std::vector<std::u16string> fields = SplitFields(wide, 2);
        if (fields.size() < 2) {
            out.error = OutOfBounds(1);
            return out;
        }
        constexpr std::size_t cut = 18;
        out.action = JumpTo{fields[1].size() > cut ? fields[1].substr(cut) : std::u16string()};
        return out;
    }
    if (kind == ServerKind::Game && FirstFieldIs(wide, u"showTip"))
        return ShowTipOutcome(SplitFields(wide, 4));
    // The code page keeps no state between characters: the prefix converts on its own.
    static const std::string prefix = text::ToAnsi(text::FromAnsi(EchoPrefix936));
    out.reply = prefix + text::ToAnsi(wide);
    return out;
}

} // namespace bridge

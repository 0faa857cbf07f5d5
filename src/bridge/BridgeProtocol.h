#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The bridge's text protocol: what a server answers to the bytes of one read, and what it asks
// of its window. No framing: the bytes of one read are one message.
namespace bridge {

enum class ServerKind {
    Launcher, // commands "check" and "jumpto"
    Game,     // commands "check" and "showTip"
};

// The tray balloon's icon.
enum class BalloonIcon { None, Info, Warning, Error };

// "jumpto": navigate the launcher's browser.
struct JumpTo {
    std::u16string address;
    bool operator==(const JumpTo&) const = default;
};

// "showTip": the parts of the tray balloon that the message set, in order, and whether to show
// it. A message that fails half-way still sets what it reached.
struct ShowTip {
    std::optional<std::u16string> title;
    std::optional<std::u16string> text;
    std::optional<BalloonIcon> icon;
    bool show = false;
    bool operator==(const ShowTip&) const = default;
};

using WindowAction = std::variant<std::monostate, JumpTo, ShowTip>;

// What to do with one message.
struct Outcome {
    std::string reply{};                   // bytes to write as they are; empty: nothing
    bool close = false;                    // close the connection after the reply
    WindowAction action{};                 // to hand to the window's thread
    std::optional<std::u16string> error{}; // the connection ends with this error, nothing sent
};

// The socket-policy document: 112 bytes, no terminator.
extern const std::string_view PolicyAnswer;

// The splitting rule, read one field at a time: # separates fields, so does a run of blanks
// (U+0001 to U+0020); a field between double quotes keeps its blanks and #, a doubled quote
// standing for one; the text ends at its first U+0000. A message is split only as far as its
// command needs, and the command is the first field this reading gives.
class FieldReader {
public:
    explicit FieldReader(std::u16string_view text);
    // The next field, or nothing once the text has no more.
    std::optional<std::u16string> Next();
    // The same for a field of at most `longest` units. A longer one is not read to its end: the
    // answer is nothing, `longer` is set and the reader has no more to give.
    std::optional<std::u16string> Next(std::size_t longest, bool& longer);

private:
    std::u16string_view m_text;
    std::size_t m_at = 0;
    bool m_owesEmptyField = false; // a # that ends the text stands before one more, empty field
};

// Every field of `text`, up to `maxFields`.
std::vector<std::u16string> SplitFields(std::u16string_view text,
                                        std::size_t maxFields = static_cast<std::size_t>(-1));

// What sets the two servers apart, in one table.
struct ServerTraits {
    // Connections at a time; a further one is closed at once, unanswered. 0: any number.
    std::size_t maxConnections;
    // The server's own command besides "check"; anything else is echoed.
    std::u16string_view command;
    // Carries the command out; `arguments` stands after the command's name.
    Outcome (*carryOut)(FieldReader& arguments);
    // Whether "check" counts the live connections; otherwise it answers 1.
    bool checkCountsConnections;
    // The debug lines of a connection's start (empty: none) and of its end.
    std::u16string_view connectedLine;
    std::u16string_view disconnectedLine;
};
const ServerTraits& Traits(ServerKind kind);

// Decides one message. `connectionCount` is asked only for "check", and only on a server whose
// "check" counts.
Outcome HandleMessage(ServerKind kind, std::span<const std::uint8_t> message,
                      const std::function<std::size_t()>& connectionCount);

// A whole field read as a signed 32-bit integer: decimal, or hexadecimal after $, x or 0x.
std::optional<std::int32_t> ParseInteger(std::u16string_view field);

} // namespace bridge

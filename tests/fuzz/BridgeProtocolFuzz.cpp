// libFuzzer target: any bytes a peer sends, to both servers. Beyond crashes and sanitizer
// findings it checks every outcome against the splitting of the whole message: the policy
// answer alone closes, "check" counts, a server's own command acts or fails but never echoes,
// and an echo is exactly the prefix and the message.
#include "AnsiCodePage.h"
#include "BridgeProtocol.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

std::u16string Wide(const std::uint8_t* data, std::size_t size) {
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    return wide;
}

// A request line's " HTTP/" or a header line that begins "host:" in any case.
bool LooksLikeHttp(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return bytes.find(" http/") != std::string::npos || bytes.find("\nhost:") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string echoPrefix =
        text::ToAnsi(text::FromAnsi("\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xBA"));
    const std::span<const std::uint8_t> message(data, size);
    const std::u16string wide = Wide(data, size);
    const std::vector<std::u16string> fields = bridge::SplitFields(wide);
    for (const bridge::ServerKind kind : {bridge::ServerKind::Launcher, bridge::ServerKind::Game}) {
        const bridge::Outcome o =
            bridge::HandleMessage(kind, message, [] { return std::size_t(7); });
        const std::u16string_view own = bridge::Traits(kind).command;
        if (o.close) { // the policy answer, and only that
            Require(o.reply == bridge::PolicyAnswer && !o.error &&
                    std::holds_alternative<std::monostate>(o.action));
            continue;
        }
        if (kind == bridge::ServerKind::Game)
            Require(!std::holds_alternative<bridge::JumpTo>(o.action));
        else
            Require(!std::holds_alternative<bridge::ShowTip>(o.action));
        if (o.error) {
            // Only an HTTP request, a message with no field, or the server's own command short
            // of its fields fails; and a failure sends nothing.
            Require(o.reply.empty());
            if (*o.error == u"HTTP request refused")
                Require(LooksLikeHttp(data, size));
            else
                Require(fields.empty() || fields[0] == own);
            continue;
        }
        Require(!fields.empty());
        if (fields[0] == u"check") {
            // The game server counts its one connection without asking.
            const char* count = bridge::Traits(kind).checkCountsConnections ? "count:7" : "count:1";
            Require(o.reply == count && std::holds_alternative<std::monostate>(o.action));
        } else if (fields[0] == own) {
            // The server's own command acts and answers nothing: never an echo.
            Require(o.reply.empty() && !std::holds_alternative<std::monostate>(o.action));
            if (const auto* tip = std::get_if<bridge::ShowTip>(&o.action))
                Require(fields.size() >= 4 && tip->show && *tip->title == fields[1] &&
                        *tip->text == fields[2]);
            if (const auto* jump = std::get_if<bridge::JumpTo>(&o.action))
                Require(fields.size() >= 2 &&
                        jump->address == (fields[1].size() > 18 ? fields[1].substr(18) : u""));
        } else {
            // Every echo is the prefix and then the whole message, in the code page.
            Require(o.reply == echoPrefix + text::ToAnsi(wide) &&
                    std::holds_alternative<std::monostate>(o.action));
        }
    }
    return 0;
}

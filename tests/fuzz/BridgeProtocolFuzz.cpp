// libFuzzer target: any bytes a peer sends, to both servers. Beyond crashes and sanitizer
// findings it checks what must hold of every outcome, and that the quick command test agrees
// with splitting the whole message.
#include "BridgeProtocol.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> message(data, size);
    for (const bridge::ServerKind kind : {bridge::ServerKind::Launcher, bridge::ServerKind::Game}) {
        const bridge::Outcome o =
            bridge::HandleMessage(kind, message, [] { return std::size_t(7); });
        if (o.error)
            Require(o.reply.empty() && !o.close);
        if (o.close)
            Require(o.reply == bridge::PolicyAnswer && !o.error);
        if (kind == bridge::ServerKind::Game)
            Require(!std::holds_alternative<bridge::JumpTo>(o.action));
        else
            Require(!std::holds_alternative<bridge::ShowTip>(o.action));
        if (o.close || o.error)
            continue;
        const std::vector<std::u16string> fields = bridge::SplitFields(Wide(data, size));
        Require(!fields.empty());
        Require((o.reply == "count:7") == (fields[0] == u"check"));
        if (const auto* tip = std::get_if<bridge::ShowTip>(&o.action))
            Require(fields.size() >= 4 && tip->show && *tip->title == fields[1] &&
                    *tip->text == fields[2]);
        if (const auto* jump = std::get_if<bridge::JumpTo>(&o.action))
            Require(fields.size() >= 2 && fields[0] == u"jumpto" &&
                    jump->address == (fields[1].size() > 18 ? fields[1].substr(18) : u""));
    }
    return 0;
}

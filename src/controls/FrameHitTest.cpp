/*
 * Unpacks a message's two signed 16-bit coordinates: 0xFFFF becomes -1.
 */
#include "FrameHitTest.h"

namespace frame {

Point PointFromLParam(std::uint32_t lParam) {
    return {static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>(lParam >> 16)};
}

} // namespace frame

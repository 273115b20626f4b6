#include "ui/CursorFile.h"

#include <cstdint>

namespace ui {

namespace {

unsigned Word16(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at])) |
           static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

} // namespace

std::optional<Hotspot> CursorHotspot(std::string_view bytes)
{
    // Header: reserved 0, type 2 (cursor), image count; then one 16-byte entry per image, whose
    // bytes 4 to 7 hold the hotspot's x and y where an icon keeps its planes and bit count.
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kEntry = 16;
    if (bytes.size() < kHeader + kEntry)
        return std::nullopt;
    if (Word16(bytes, 0) != 0 || Word16(bytes, 2) != 2 || Word16(bytes, 4) == 0)
        return std::nullopt;
    return Hotspot{static_cast<int>(Word16(bytes, kHeader + 4)), static_cast<int>(Word16(bytes, kHeader + 6))};
}

} // namespace ui

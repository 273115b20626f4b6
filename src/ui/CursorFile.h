// Reading the hotspot of a Windows cursor (.cur) file from its header.
#pragma once

#include <optional>
#include <string_view>

namespace ui {

struct Hotspot
{
    int x = 0;
    int y = 0;
};

// The hotspot of the first image of a cursor file's bytes; nothing when they are no cursor file.
std::optional<Hotspot> CursorHotspot(std::string_view bytes);

} // namespace ui

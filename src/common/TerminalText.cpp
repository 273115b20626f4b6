#include "common/TerminalText.h"

#include <cstdint>

namespace common {

namespace {

// Length of the UTF-8 sequence at the start of text, or 0 when it is not one.
std::size_t sequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF; // bounds of the second byte, narrower for some leads
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// The next unit of text: one character, or one byte that is not part of a UTF-8 character. unsafe is set
// for control characters (C0, DEL and C1) and for such bytes.
std::string_view nextUnit(std::string_view text, bool& unsafe)
{
    const std::size_t length = sequenceLength(text);
    if (length == 0) {
        unsafe = true;
        return text.substr(0, 1);
    }
    const auto lead = static_cast<std::uint8_t>(text[0]);
    unsafe = lead < 0x20 || lead == 0x7F || (lead == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0);
    return text.substr(0, length);
}

// The backslash escapes of the bytes of unit, as $'...' and C write them.
std::string escapes(std::string_view unit)
{
    std::string out;
    for (const char c : unit) {
        switch (c) {
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default: {
            const auto byte = static_cast<std::uint8_t>(c);
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        }
        }
    }
    return out;
}

bool needsQuoting(std::string_view text)
{
    while (!text.empty()) {
        bool unsafe = false;
        const std::string_view unit = nextUnit(text, unsafe);
        if (unsafe)
            return true;
        text.remove_prefix(unit.size());
    }
    return false;
}

} // namespace

std::string QuotedForTerminal(std::string_view name)
{
    if (!needsQuoting(name))
        return std::string(name);
    enum class Quote { None, Plain, Dollar } open = Quote::None;
    std::string out;
    while (!name.empty()) {
        bool unsafe = false;
        const std::string_view unit = nextUnit(name, unsafe);
        const Quote wanted = unsafe ? Quote::Dollar : Quote::Plain;
        if (open != wanted) {
            if (open != Quote::None)
                out += '\'';
            out += unsafe ? "$'" : "'";
            open = wanted;
        }
        if (unsafe)
            out += escapes(unit);
        else if (unit == "'")
            out += "'\\''";
        else
            out += unit;
        name.remove_prefix(unit.size());
    }
    return out + '\'';
}

std::string EscapedForTerminal(std::string_view text)
{
    std::string out;
    while (!text.empty()) {
        bool unsafe = false;
        const std::string_view unit = nextUnit(text, unsafe);
        out += unsafe ? escapes(unit) : std::string(unit);
        text.remove_prefix(unit.size());
    }
    return out;
}

} // namespace common

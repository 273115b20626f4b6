/*
 * Reversibly scrambles a byte string with a cycled key, storing the result as UTF-8 text.
 * ScrambleText adds the key byte at position i modulo the key's length to each byte, folding sums
 * above 255 down by 255, and writes each code as one UTF-8 character. UnscrambleText turns those
 * characters back into codes with codesOf, subtracts the same key bytes and folds results below 1
 * up by 255.
 */
#include "doclist/Scramble.h"

#include <stdexcept>
#include <vector>

namespace doclist {

namespace {

void checkKey(const std::string& key)
{
    // keyCode takes the position modulo the key's length, so an empty key must be stopped before
    // it.
    if (key.empty())
        throw std::invalid_argument("The scrambling key is empty.");
}

void appendCodeAsUtf8(std::string& out, int code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else {
        // Codes 128 to 255 take two bytes: 200 becomes 0xC3 0x88.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character codes of a scrambled text. A byte that does not start a valid two-byte sequence
// stands for itself, and a character beyond U+00FF for "?": such texts were not scrambled here.
std::vector<int> codesOf(const std::string& text)
{
    std::vector<int> codes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool pair =
            (lead & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (lead < 0x80 || !pair) {
            codes.push_back(lead);
            continue;
        }
        const int code = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
        // Leads 0xC4 to 0xDF give codes above 0xFF, which ScrambleText never writes.
        codes.push_back(code <= 0xFF ? code : '?');
    }
    return codes;
}

int keyCode(const std::string& key, std::size_t position)
{
    return static_cast<unsigned char>(key[position % key.size()]);
}

} // namespace

std::string ScrambleText(const std::string& text, const std::string& key, const std::function<void()>& yield)
{
    checkKey(key);
    std::string out;
    // Every input byte yields one or two output bytes.
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (yield)
            yield();
        int v = static_cast<unsigned char>(text[i]) + keyCode(key, i);
        // A byte of 200 with a key byte of 100 sums to 300 and is stored as 45.
        if (v > 255)
            v -= 255;
        appendCodeAsUtf8(out, v);
    }
    return out;
}

std::string UnscrambleText(const std::string& text, const std::string& key, const std::function<void()>& yield)
{
    checkKey(key);
    const std::vector<int> codes = codesOf(text);
    std::string out;
    out.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (yield)
            yield();
        // Continuing the example: 45 - 100 = -55, below 1, so adding 255 gives back 200.
        int v = codes[i] - keyCode(key, i);
        if (v < 1)
            v += 255;
        out += static_cast<char>(v);
    }
    return out;
}

} // namespace doclist

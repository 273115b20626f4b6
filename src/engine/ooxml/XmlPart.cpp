// Parsing a package part into a tree that serializes back to what was read.
#include "engine/ooxml/XmlPart.h"

#include "engine/Basics.h"
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/XmlWalk.h"
#include "engine/package/FormatDetection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::ooxml {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments;

// The line break Word writes after the declaration lies outside any element, where the parser drops it;
// it is read off the text before parsing and put back as a text node at document level.
std::string lineBreakAfterDeclaration(std::string_view xml)
{
    const auto end = xml.find("?>");
    if (end == std::string_view::npos)
        return {};
    const auto start = end + 2;
    const auto stop = xml.find_first_not_of(" \t\r\n", start);
    if (stop == std::string_view::npos || stop == start || xml[stop] != '<')
        return {};
    return std::string(xml.substr(start, stop - start));
}

// The encoding named in the XML declaration at the start of 8-bit text; empty when none is named.
std::string_view declaredEncoding(std::string_view xml)
{
    if (xml.starts_with("\xEF\xBB\xBF"))
        xml.remove_prefix(3);
    if (!xml.starts_with("<?xml"))
        return {};
    const auto end = xml.find("?>");
    const std::string_view declaration = xml.substr(0, end);
    auto at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string_view::npos || declaration[at] != '=')
        return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const auto close = declaration.find(declaration[at], at + 1);
    return close == std::string_view::npos ? std::string_view() : declaration.substr(at + 1, close - at - 1);
}

// Windows-1252 differs from ISO-8859-1 in 0x80-0x9F; its five unused bytes stay the control characters.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A byte of ISO-8859-1 or windows-1252 text as a character.
char16_t decode(unsigned char byte, bool windows)
{
    return windows && byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
}

// The 8-bit text converted to UTF-8 in a buffer of pugixml's allocator, for parsing in place.
std::pair<void*, std::size_t> eightBitToUtf8(std::string_view text, bool windows)
{
    std::size_t size = 0;
    for (const char byte : text) {
        const char16_t code = decode(static_cast<unsigned char>(byte), windows);
        size += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
    }
    auto* out = static_cast<char*>(pugi::get_memory_allocation_function()(size == 0 ? 1 : size));
    if (out == nullptr)
        throw std::bad_alloc();
    char* at = out;
    for (const char byte : text) {
        const char16_t code = decode(static_cast<unsigned char>(byte), windows);
        if (code < 0x80) {
            *at++ = static_cast<char>(code);
        } else if (code < 0x800) {
            *at++ = static_cast<char>(0xC0 | (code >> 6));
            *at++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *at++ = static_cast<char>(0xE0 | (code >> 12));
            *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return {out, size};
}

// The length of the character XML allows that starts at bytes[at], encoded as valid UTF-8; 0 for a control
// character other than tab and line ends, a broken or overlong sequence, a surrogate, U+FFFE or U+FFFF.
std::size_t allowedCharacterAt(const unsigned char* bytes, std::size_t at, std::size_t size)
{
    const unsigned char lead = bytes[at];
    if (lead < 0x80)
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    const std::size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > size)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[at + i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (bytes[at + i] & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000) || code == 0xFFFE || code == 0xFFFF)
        return 0;
    return length;
}

// The offset of the first byte that does not start a character XML allows (see allowedCharacterAt); nothing
// when every character is allowed.
std::optional<std::size_t> firstDisallowedCharacter(std::string_view text)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // Nearly all of a part is ASCII text, printable or line ends and tabs: such bytes are passed over 32 at a
    // time. A block that is not is checked a character at a time.
    constexpr std::size_t kBlock = 32;
#if defined(__SSE2__)
    const auto printableAscii = [&](std::size_t at) {
        int flagged = 0;
        for (std::size_t half = 0; half < kBlock; half += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + half));
            const auto is = [&](char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
            const __m128i lineEndOrTab = _mm_or_si128(is('\n'), _mm_or_si128(is('\r'), is('\t')));
            // The high bit of a byte of 0x80 or more flags it as it stands.
            flagged |= _mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(lineEndOrTab, control), block));
        }
        return flagged == 0;
    };
#else
    // Four words whose high bits flag a byte of 0x80 or more, or below a space.
    const auto printableAscii = [&](std::size_t at) {
        std::uint64_t words[kBlock / 8];
        std::memcpy(words, bytes + at, kBlock);
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighBits = 0x8080808080808080;
        std::uint64_t flagged = 0;
        for (const std::uint64_t word : words)
            flagged |= word | ((word - kOnes * 0x20) & ~word);
        return (flagged & kHighBits) == 0;
    };
#endif
    for (std::size_t at = 0; at < size;) {
        if (at + kBlock <= size && printableAscii(at)) {
            at += kBlock;
            continue;
        }
        for (const std::size_t stop = std::min(size, at + kBlock); at < stop;) {
            // Printable ASCII and two-byte sequences (Latin, Greek, Cyrillic, Hebrew, Arabic) need no decoding.
            const unsigned char lead = bytes[at];
            if (lead >= 0x20 && lead < 0x80) {
                ++at;
                continue;
            }
            if (lead >= 0xC2 && lead < 0xE0 && at + 1 < size && (bytes[at + 1] & 0xC0) == 0x80) {
                at += 2;
                continue;
            }
            const std::size_t length = allowedCharacterAt(bytes, at, size);
            if (length == 0)
                return at;
            at += length;
        }
    }
    return std::nullopt;
}

bool isWide(std::string_view xml)
{
    const std::string_view head = xml.substr(0, 4);
    return head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE") || head.find('\0') != std::string_view::npos;
}

void keepLineBreakAfterDeclaration(pugi::xml_document& document, const std::string& lineBreak)
{
    if (lineBreak.empty() || document.first_child().type() != pugi::node_declaration)
        return;
    document.insert_child_after(pugi::node_pcdata, document.first_child()).set_value(lineBreak.c_str());
}

PartTree parse(const package::PackageReader& package, const std::string& part, std::uint64_t maxBytes, PartText* facts,
               const std::string& where, std::uint64_t& partSize)
{
    // The entry is unpacked straight into the buffer the parser then owns and parses in place, so a large
    // part is never held twice.
    const auto release = pugi::get_memory_deallocation_function();
    std::unique_ptr<void, decltype(release)> buffer(nullptr, release);
    std::size_t size = 0;
    package.read(part, maxBytes, [&](std::size_t declared) {
        partSize = size = declared;
        buffer.reset(pugi::get_memory_allocation_function()(declared == 0 ? 1 : declared));
        if (!buffer)
            throw std::bad_alloc();
        return static_cast<char*>(buffer.get());
    });
    std::string_view text(static_cast<const char*>(buffer.get()), size);
    const std::string lineBreak = lineBreakAfterDeclaration(text);
    // Parsing in place overwrites the text, so it is looked at first.
    if (facts != nullptr && !facts->read) {
        facts->mayRebindBelowRoot = MayRebindNamespacesBelowRoot(text);
        facts->mayHoldRevisions = MayHoldRevisionElements(text);
    }
    // UTF-16 and UTF-32 are told by their byte order mark or zero bytes, which pugixml reads itself; 8-bit
    // text is read in the encoding its declaration names (ISO-8859-1 and windows-1252 converted to UTF-8
    // first), and every other encoding is refused.
    pugi::xml_encoding encoding = pugi::encoding_auto;
    if (!isWide(text)) {
        const std::string_view declared = declaredEncoding(text);
        if (declared.empty() || EqualNoCase(declared, "UTF-8") || EqualNoCase(declared, "US-ASCII")) {
            encoding = pugi::encoding_utf8;
        } else if (const bool latin1 = EqualNoCase(declared, "ISO-8859-1") || EqualNoCase(declared, "latin1");
                   latin1 || EqualNoCase(declared, "windows-1252") || EqualNoCase(declared, "cp1252")) {
            const auto [converted, convertedSize] = eightBitToUtf8(text, !latin1);
            buffer.reset(converted);
            size = convertedSize;
            encoding = pugi::encoding_utf8;
        } else {
            throw Error(where + " is declared in the encoding \"" + std::string(declared) +
                        "\", which is not read: parts must be in UTF-8, UTF-16, ISO-8859-1 or windows-1252.");
        }
    }
    // The parser takes any bytes as text; what it would write back must be XML another reader loads.
    if (encoding == pugi::encoding_utf8) {
        const std::string_view utf8(static_cast<const char*>(buffer.get()), size);
        if (const auto offset = firstDisallowedCharacter(utf8))
            throw Error(where + " holds a byte sequence that is not a character XML allows (invalid UTF-8 or a " +
                        "control character) at byte offset " + std::to_string(*offset) + ".");
    }
    if (facts != nullptr && facts->read) {
        const std::string_view current(static_cast<const char*>(buffer.get()), size);
        if (encoding == pugi::encoding_utf8 && facts->read(current))
            return nullptr;
        facts->mayRebindBelowRoot = MayRebindNamespacesBelowRoot(current);
    }
    PartTree document(new pugi::xml_document, TreeThenText(buffer.get()));
    buffer.release();
    const pugi::xml_parse_result result =
        document->load_buffer_inplace(document.get_deleter().text(), size, kParseFlags, encoding);
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    if (!result)
        throw Error(where + " holds broken XML: " + result.description() + " at byte offset " +
                    std::to_string(result.offset) + ".");
    // Entity declarations are never expanded; a part that carries one is not a part Word wrote.
    for (pugi::xml_node child = document->first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_doctype)
            throw Error(where + " contains a document type declaration (DOCTYPE), which document parts never "
                                "have; it is not processed.");
    if (!document->document_element())
        throw Error(where + " holds no XML element.");
    // Wide text was converted by the parser, so its characters are checked in the tree (such parts are rare).
    if (encoding == pugi::encoding_auto)
        WalkTree(*document, [&](pugi::xml_node node) {
            bool allowed = !firstDisallowedCharacter(node.name()) && !firstDisallowedCharacter(node.value());
            for (pugi::xml_attribute attribute = node.first_attribute(); allowed && attribute;
                 attribute = attribute.next_attribute())
                allowed = !firstDisallowedCharacter(attribute.name()) && !firstDisallowedCharacter(attribute.value());
            if (!allowed)
                throw Error(where + " holds a character XML does not allow (a control character or a lone " +
                            "surrogate).");
            return true;
        });
    keepLineBreakAfterDeclaration(*document, lineBreak);
    return document;
}

} // namespace

void TreeThenText::operator()(pugi::xml_document* tree) const
{
    delete tree;
    if (m_text != nullptr)
        pugi::get_memory_deallocation_function()(m_text);
}

std::string TooLargeForMemory(const std::string& where, std::uint64_t size)
{
    const char* const units[] = {"bytes", "KB", "MB", "GB"};
    double value = static_cast<double>(size);
    std::size_t unit = 0;
    for (; value >= 1024 && unit + 1 < std::size(units); ++unit)
        value /= 1024;
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
    return where + " is too large to clean in the memory available (" + text + ").";
}

PartTree ParsePart(const package::PackageReader& package, const std::string& part, std::uint64_t maxBytes,
                   PartText* text)
{
    const std::string where = package::Quoted(package.path()) + ", part /" + part;
    std::uint64_t size = 0;
    try {
        return parse(package, part, maxBytes, text, where, size);
    } catch (const std::bad_alloc&) {
        throw Error(TooLargeForMemory(where, size));
    }
}

void SerializePart(pugi::xml_document& document, pugi::xml_writer& writer)
{
    // The tree is written as UTF-8, whatever the part was read in.
    const pugi::xml_node declaration = document.first_child();
    pugi::xml_attribute encoding = declaration.attribute("encoding");
    if (declaration.type() == pugi::node_declaration && encoding && !EqualNoCase(encoding.value(), "UTF-8"))
        encoding.set_value("UTF-8");
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

} // namespace engine::ooxml

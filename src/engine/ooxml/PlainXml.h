// Reading the tags of a part's text in one pass, without building a tree, while telling that it is XML the
// parser loads.
#pragma once

#include "engine/ooxml/TagScan.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::ooxml {

// What the pass over the tags read of a start tag besides its name: its attributes, names qualified and values as
// written, and whether it is an empty-element tag.
struct TagContents
{
    std::span<const std::pair<std::string_view, std::string_view>> attributes;
    bool empty = false;
};

namespace plainxml {

enum CharClass : unsigned char { kSpace = 1, kNameStart = 2, kName = 4 };

// Narrower than XML's and the parser's own classes, so that what passes here passes there.
inline constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r'})
        classes[static_cast<unsigned char>(c)] = kSpace;
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
            classes[c] = kNameStart | kName;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':')
            classes[c] = kName;
    }
    return classes;
}();

inline bool Is(unsigned char c, CharClass charClass)
{
    return (kClasses[c] & charClass) != 0;
}

// One pass over the text, a byte at a time within tags and sixteen at a time through values where the processor
// has SSE2: OOXML is mostly tags, with short names and values.
class Reader
{
public:
    explicit Reader(std::string_view text)
        : m_at(reinterpret_cast<const unsigned char*>(text.data())), m_end(m_at + text.size())
    {
        m_attributes.reserve(16);
    }

    template <class Start, class End, class Declare> bool document(Start& start, End& end, Declare& declare)
    {
        // The parser passes over the byte order mark that some writers put before UTF-8.
        if (startsWith("\xEF\xBB\xBF"))
            m_at += 3;
        if (startsWith("<?xml") && !declaration())
            return false;
        skipSpace();
        if (m_at == m_end || *m_at != '<')
            return false;
        std::vector<TagName> open;
        open.reserve(32);
        while (true) {
            // At a '<'.
            const char* const tag = reinterpret_cast<const char*>(m_at);
            if (++m_at == m_end)
                return false;
            if (*m_at == '/') {
                ++m_at;
                const char* const name = reinterpret_cast<const char*>(m_at);
                if (open.empty() || !endTag(open.back().name) || !end(name))
                    return false;
                open.pop_back();
            } else {
                const char* const name = reinterpret_cast<const char*>(m_at);
                if (!passName())
                    return false;
                const std::string_view qualified(name,
                                                 static_cast<std::size_t>(reinterpret_cast<const char*>(m_at) - name));
                std::size_t colon = 0;
                while (colon < qualified.size() && qualified[colon] != ':')
                    ++colon;
                const TagName named =
                    tagscan::MakeName(tag, qualified, colon == qualified.size() ? std::string_view::npos : colon);
                // The root's declarations are the caller's to read from its tag, before they are passed over:
                // there may be more than it cares to read.
                const bool root = open.empty();
                bool empty = false;
                if ((root && !start(named, nullptr, nullptr)) ||
                    !(root ? attributesUntilTagEnd(empty, kIgnore) : attributesUntilTagEnd(empty, declare)) ||
                    (!root && !start(named, &open.back(), &contents(empty))))
                    return false;
                if (!empty)
                    open.push_back(named);
            }
            if (open.empty())
                break;
            // Text: the parser takes every byte up to the next '<' (references it does not know included).
            if (m_at != m_end && *m_at != '<') {
                const void* next = std::memchr(m_at, '<', static_cast<std::size_t>(m_end - m_at));
                m_at = next == nullptr ? m_end : static_cast<const unsigned char*>(next);
            }
            if (m_at == m_end)
                return false;
        }
        skipSpace();
        return m_at == m_end;
    }

private:
    bool startsWith(std::string_view prefix) const
    {
        return static_cast<std::size_t>(m_end - m_at) >= prefix.size() &&
               std::memcmp(m_at, prefix.data(), prefix.size()) == 0;
    }

    void skipSpace()
    {
        while (m_at != m_end && Is(*m_at, kSpace))
            ++m_at;
    }

    // Passes over the name at m_at; false when no name starts there.
    bool passName()
    {
        if (m_at == m_end || !Is(*m_at, kNameStart))
            return false;
        do
            ++m_at;
        while (m_at != m_end && Is(*m_at, kName));
        return true;
    }

    // Passes over an attribute's value up to its closing quote; false when a '<' comes first or none does.
    bool passValue(unsigned char quote)
    {
#if defined(__SSE2__)
        while (m_end - m_at >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_at));
            const auto stops = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(quote))),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')))));
            if (stops != 0) {
                m_at += __builtin_ctz(stops);
                return *m_at == quote;
            }
            m_at += 16;
        }
#endif
        while (m_at != m_end && *m_at != quote) {
            if (*m_at == '<')
                return false;
            ++m_at;
        }
        return m_at != m_end;
    }

    // Passes over name="value" at m_at, calling declare(prefix, uri) when it declares a namespace.
    template <class Declare> bool passAttribute(Declare& declare)
    {
        const unsigned char* const name = m_at;
        if (!passName() || m_at == m_end || *m_at != '=')
            return false;
        const auto nameSize = static_cast<std::size_t>(m_at - name);
        if (++m_at == m_end || (*m_at != '"' && *m_at != '\''))
            return false;
        const unsigned char quote = *m_at++;
        const unsigned char* const value = m_at;
        if (!passValue(quote))
            return false;
        const std::string_view uri(reinterpret_cast<const char*>(value), static_cast<std::size_t>(m_at - value));
        ++m_at;
        m_attributes.emplace_back(std::string_view(reinterpret_cast<const char*>(name), nameSize), uri);
        if (*name != 'x' || nameSize < 5 || std::memcmp(name, "xmlns", 5) != 0 || (nameSize > 5 && name[5] != ':'))
            return true;
        const std::string_view prefix = nameSize == 5
                                            ? std::string_view()
                                            : std::string_view(reinterpret_cast<const char*>(name) + 6, nameSize - 6);
        return declare(prefix, uri);
    }

    // Attributes, each after whitespace, then '>' or "/>" (empty is set for that), passed over.
    template <class Declare> bool attributesUntilTagEnd(bool& empty, Declare& declare)
    {
        m_attributes.clear();
        while (m_at != m_end) {
            const unsigned char c = *m_at;
            if (c == '>' || (c == '/' && m_end - m_at >= 2 && m_at[1] == '>')) {
                empty = c == '/';
                m_at += empty ? 2 : 1;
                return true;
            }
            if (!Is(c, kSpace))
                return false;
            skipSpace();
            if (m_at != m_end && *m_at != '>' && *m_at != '/' && !passAttribute(declare))
                return false;
        }
        return false;
    }

    bool declaration()
    {
        const unsigned char* start = m_at;
        m_at += 5;
        while (m_at != m_end) {
            const unsigned char* before = m_at;
            skipSpace();
            if (startsWith("?>")) {
                m_at += 2;
                // The parser ends the declaration at its first "?>", even within quotes.
                const std::string_view read(reinterpret_cast<const char*>(start),
                                            static_cast<std::size_t>(m_at - start));
                return read.find("?>") == read.size() - 2;
            }
            if (m_at == before || !passAttribute(kIgnore))
                return false;
        }
        return false;
    }

    // After the "</": the name of the element open, optional whitespace and '>'.
    bool endTag(std::string_view open)
    {
        if (static_cast<std::size_t>(m_end - m_at) < open.size())
            return false;
        for (const char c : open)
            if (*m_at++ != static_cast<unsigned char>(c))
                return false;
        skipSpace();
        if (m_at == m_end || *m_at != '>')
            return false;
        ++m_at;
        return true;
    }

    const TagContents& contents(bool empty)
    {
        m_contents = {m_attributes, empty};
        return m_contents;
    }

    static constexpr auto kIgnore = [](std::string_view, std::string_view) { return true; };

    std::vector<std::pair<std::string_view, std::string_view>> m_attributes; // of the tag last read
    TagContents m_contents;

    const unsigned char* m_at;
    const unsigned char* const m_end;
};

} // namespace plainxml

// True when text is well-formed XML in the plain form Word writes: an optional XML declaration, one root
// element and nothing but whitespace around it; elements and attributes with ASCII names, values in quotes
// without '<', whitespace between attributes; no comment, CDATA section, processing instruction or document
// type; a UTF-8 byte order mark at most before it all. The parser loads all such text that holds no NUL byte (which the
// character check refuses before). False says nothing: the text may still be well-formed.
bool IsPlainWellFormedXml(std::string_view text);

// The tags of text while it is plain well-formed XML (see IsPlainWellFormedXml), in document order:
// start(tag, parent, contents) for each start and empty-element tag once the whole tag was read (the root's after
// its name, with parent and contents nullptr), parent being the start tag of the element holding it; end(name) with the
// start of the name of each end tag (read with tagscan::ReadName where it counts); and declare(prefix, uri) for each
// namespace declaration below the root, before its element's start. True when the text is plain well-formed XML and
// every call returned true.
template <class Start, class End, class Declare>
bool ForEachTagOfPlainXml(std::string_view text, Start start, End end, Declare declare)
{
    return plainxml::Reader(text).document(start, end, declare);
}

} // namespace engine::ooxml

// Reading single tags of unparsed XML text without building a tree: their names and attributes. The
// text is taken to be well-formed XML without comments, CDATA sections or processing instructions (see
// ForEachTagOfPlainXml), so every '<' starts a tag.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::ooxml {

// The '<' of a tag and its name, as written.
struct TagName
{
    const char* open = nullptr;
    std::string_view name;   // qualified
    std::string_view prefix; // before the first colon; empty without one
    std::string_view local;  // after it
};

// A start tag's attributes and whether it is an empty-element tag.
struct TagBody
{
    std::string_view attributes; // the text between the name and the closing ">" or "/>"
    bool empty = false;          // "<name .../>": no end tag follows
};

// True when a and b hold the same bytes. Names and prefixes are a few bytes long: compared by hand, not through
// a call to memcmp.
inline bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

namespace tagscan {
// The length of the element name at at.
std::size_t NameLength(const char* at, const char* end);

// The tag named from name on, its name split at its first colon.
[[gnu::always_inline]] inline TagName MakeName(const char* open, std::string_view qualified, std::size_t colon)
{
    if (colon == std::string_view::npos)
        return {open, qualified, {}, qualified};
    return {open, qualified, qualified.substr(0, colon), qualified.substr(colon + 1)};
}

// The name starting at name of a tag whose '<' is at open.
[[gnu::always_inline]] inline TagName ReadName(const char* open, const char* name, const char* stop)
{
#if defined(__SSE2__)
    if (stop - name >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
        const auto maskOf = [&](char c) {
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
        };
        const __m128i spaceOrBelow = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(spaceOrBelow)) | maskOf('/') | maskOf('>');
        // A name of sixteen bytes or more is measured by the byte loop.
        if (ends != 0) {
            const unsigned length = static_cast<unsigned>(__builtin_ctz(ends));
            const unsigned colons = maskOf(':') & ((1U << length) - 1);
            return MakeName(open, {name, length},
                            colons != 0 ? static_cast<std::size_t>(__builtin_ctz(colons)) : std::string_view::npos);
        }
    }
#endif
    const std::string_view qualified(name, NameLength(name, stop));
    return MakeName(open, qualified, qualified.find(':'));
}
} // namespace tagscan

// Walks the attributes of the start tag named by tag, calling visit(name, value) for each, names qualified and
// values as written, while it returns true. Returns the tag's closing '>' when the walk passed every attribute;
// nullptr when visit stopped it or the tag does not end before stop.
template <class Visit> const char* WalkAttributes(const TagName& tag, const char* stop, Visit visit)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char* at = tag.name.data() + tag.name.size();
    for (;;) {
        while (at < stop && isSpace(*at))
            ++at;
        if (at == stop)
            return nullptr;
        if (*at == '>')
            return at;
        if (*at == '/')
            return at + 1 < stop && at[1] == '>' ? at + 1 : nullptr;
        const char* name = at;
        while (at < stop && *at != '=' && !isSpace(*at))
            ++at;
        const std::string_view qualified(name, static_cast<std::size_t>(at - name));
        while (at < stop && *at != '"' && *at != '\'')
            ++at;
        if (at == stop)
            return nullptr;
        const char* value = at + 1;
        const char* close = value;
        while (close < stop && *close != *at)
            ++close;
        if (close == stop || !visit(qualified, std::string_view(value, static_cast<std::size_t>(close - value))))
            return nullptr;
        at = close + 1;
    }
}

// The attributes of the start tag named by tag, up to stop; nothing when the tag does not end before stop.
std::optional<TagBody> ReadTagBody(const TagName& tag, const char* stop);

} // namespace engine::ooxml

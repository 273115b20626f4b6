// The byte searches of the tag scan, sixteen bytes at a time where the processor has SSE2.
#include "engine/ooxml/TagScan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::ooxml {

namespace tagscan {

namespace {

#if defined(__SSE2__)
// Returns a sixteen-bit mask with bit i set where byte i equals c; for the bytes "ab/..." and c
// '/', only bit 2 is set, giving 0x4.
unsigned maskOf(__m128i bytes, char c)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}
#endif

bool endsName(unsigned char byte)
{
    return byte <= ' ' || byte == '/' || byte == '>';
}

} // namespace

std::size_t NameLength(const char* at, const char* end)
{
    const char* const start = at;
#if defined(__SSE2__)
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // The unsigned minimum of a byte and ' ' equals the byte only when the byte is 0x20 or
        // below, so bytes of 0x80 and up, as in UTF-8 names, are not flagged, matching endsName.
        const __m128i spaceOrBelow = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        const unsigned found =
            static_cast<unsigned>(_mm_movemask_epi8(spaceOrBelow)) | maskOf(bytes, '/') | maskOf(bytes, '>');
        if (found != 0)
            return static_cast<std::size_t>(at - start) + __builtin_ctz(found);
    }
#endif
    // Covers the last bytes, fewer than sixteen, and the whole text without SSE2; when no ending
    // byte comes, the length runs to end.
    while (at < end && !endsName(static_cast<unsigned char>(*at)))
        ++at;
    return static_cast<std::size_t>(at - start);
}

} // namespace tagscan

std::optional<TagBody> ReadTagBody(const TagName& tag, const char* stop)
{
    const char* attributes = tag.name.data() + tag.name.size();
    // The visitor accepts every attribute, so the walk only locates the tag's close.
    const char* close = WalkAttributes(tag, stop, [](std::string_view, std::string_view) { return true; });
    if (close == nullptr)
        return std::nullopt;
    // For "/>" the walk returns the '>', so the byte before it is the '/'.
    const bool empty = close[-1] == '/';
    // Subtracting the bool drops that '/': for <a x="1"/> the attributes are ` x="1"`.
    return TagBody{{attributes, static_cast<std::size_t>(close - empty - attributes)}, empty};
}

} // namespace engine::ooxml

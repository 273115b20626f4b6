// The new bytes of a changed part: small ones in memory, large ones in an anonymous file beside the output.
#pragma once

#include <pugixml.hpp>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::package {

// A large part's text would otherwise sit in memory beside its tree and the text that tree points into.
// The file is made only once the text outgrows the buffer, and has no name, so nothing is left behind
// whatever happens.
class SpooledPart : public pugi::xml_writer
{
public:
    // The file, when needed, goes into folder; failures throw engine::Error naming shownAs, the file being saved.
    SpooledPart(std::string folder, std::string shownAs);
    ~SpooledPart() override;
    SpooledPart(const SpooledPart&) = delete;
    SpooledPart& operator=(const SpooledPart&) = delete;

    void append(const char* data, std::size_t size);
    void write(const void* data, std::size_t size) override { append(static_cast<const char*>(data), size); }
    // Writes out what is still buffered when a file was needed; call once, after the last append.
    void finish();
    // Makes text, which must outlive this object, the part's bytes in place of anything appended.
    void borrow(std::string_view text) { m_borrowed = text; }
    // A libzip source reading the bytes back, described to libzip as an in-memory buffer would be, so the
    // package comes out the same; it must not outlive this object.
    zip_source_t* source(zip_t* archive);

private:
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command);
    void flush();
    std::uint64_t size() const { return m_borrowed ? m_borrowed->size() : m_written + m_buffer.size(); }
    [[noreturn]] void fail(int error) const;

    std::string m_folder;
    std::string m_shownAs;
    int m_fd = -1;
    std::vector<char> m_buffer;
    std::optional<std::string_view> m_borrowed;
    std::uint64_t m_written = 0; // bytes in the file
    std::uint64_t m_readOffset = 0;
    zip_error_t m_error;
};

} // namespace engine::package

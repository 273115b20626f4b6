// The new bytes of a changed part, kept in an anonymous file beside the output until the package is written.
#pragma once

#include <pugixml.hpp>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::package {

// A large part's text would otherwise sit in memory beside its tree and the text that tree points into.
// The file has no name, so nothing is left behind whatever happens.
class SpooledPart : public pugi::xml_writer
{
public:
    // Creates the file in folder; failures throw engine::Error naming shownAs, the file being saved.
    SpooledPart(const std::string& folder, const std::string& shownAs);
    ~SpooledPart() override;
    SpooledPart(const SpooledPart&) = delete;
    SpooledPart& operator=(const SpooledPart&) = delete;

    void append(const char* data, std::size_t size);
    void write(const void* data, std::size_t size) override { append(static_cast<const char*>(data), size); }
    // Writes out what is still buffered; call once, after the last append.
    void finish();
    // A libzip source reading the bytes back, described to libzip as an in-memory buffer would be, so the
    // package comes out the same; it must not outlive this object.
    zip_source_t* source(zip_t* archive);

private:
    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command);
    void flush();
    [[noreturn]] void fail(int error) const;

    int m_fd = -1;
    std::string m_shownAs;
    std::vector<char> m_buffer;
    std::uint64_t m_size = 0;
    std::uint64_t m_readOffset = 0;
    zip_error_t m_error;
};

} // namespace engine::package

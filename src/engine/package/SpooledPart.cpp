// The new bytes of a changed part: small ones in memory, large ones in an anonymous file beside the output.
#include "engine/package/SpooledPart.h"

#include "engine/Basics.h"
#include "engine/package/FormatDetection.h"
#include "engine/package/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine::package {

namespace {

// Once the buffer holds this many bytes (1 MiB), append moves it into the file; a part whose whole
// text stays below it never gets a file.
constexpr std::size_t kBufferSize = 1024 * 1024;

// A file without a name in folder: O_TMPFILE where the file system has it, otherwise a named file
// removed again at once.
int anonymousFile(const std::string& folder)
{
    // Only EOPNOTSUPP, EISDIR and EINVAL are taken to mean the file system lacks O_TMPFILE; any
    // other failure returns -1 with errno intact for flush to report.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // mkostemp replaces the trailing XXXXXX in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::path(folder) / ".corvanel-part.XXXXXX").string();
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    // After the unlink the descriptor is the only way to the file, so its space is freed when it
    // is closed.
    if (named >= 0)
        ::unlink(pattern.c_str());
    return named;
}

} // namespace

SpooledPart::SpooledPart(std::string folder, std::string shownAs)
    : m_folder(std::move(folder)), m_shownAs(std::move(shownAs))
{
    // Initialised here so the callback can record a failure and ZIP_SOURCE_ERROR can hand it to
    // libzip; the destructor finalises it.
    zip_error_init(&m_error);
}

SpooledPart::~SpooledPart()
{
    if (m_fd >= 0)
        ::close(m_fd);
    zip_error_fini(&m_error);
}

void SpooledPart::fail(int error) const
{
    throw Error("The document cannot be saved as " + Quoted(m_shownAs) + ": " + std::system_category().message(error) +
                ".");
}

void SpooledPart::append(const char* data, std::size_t size)
{
    // For example, two appends of 600 KiB leave 1.2 MiB buffered, which is flushed, making
    // m_written 1.2 MiB and the buffer empty.
    m_buffer.insert(m_buffer.end(), data, data + size);
    if (m_buffer.size() >= kBufferSize)
        flush();
}

void SpooledPart::finish()
{
    // With a file, the rest goes out and the swap releases the buffer's memory, which clear alone
    // keeps; without one, the bytes stay in memory, trimmed to their size.
    if (m_fd >= 0) {
        flush();
        std::vector<char>().swap(m_buffer);
    } else {
        m_buffer.shrink_to_fit();
    }
}

void SpooledPart::flush()
{
    if (m_fd < 0) {
        m_fd = anonymousFile(m_folder);
        if (m_fd < 0)
            fail(errno);
    }
    // Reading back uses pread, so the file's own offset is always at the end of what was written.
    if (const int error = WriteAll(m_fd, m_buffer.data(), m_buffer.size()); error != 0)
        fail(error);
    // size() adds the buffer to this count, so it is right both before and after finish.
    m_written += m_buffer.size();
    m_buffer.clear();
}

zip_source_t* SpooledPart::source(zip_t* archive)
{
    // The object itself is passed as the callback's self, which is why the source must not outlive
    // it.
    return zip_source_function(archive, &SpooledPart::callback, this);
}

zip_int64_t SpooledPart::callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* part = static_cast<SpooledPart*>(self);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Every open starts again from the first byte.
        part->m_readOffset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // With 10 bytes, offset 8 and length 64, wanted is 2; at the end wanted is 0 and the read
        // returns 0, which ends the data.
        const std::uint64_t left = part->size() - part->m_readOffset;
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, left));
        ssize_t got = 0;
        // Borrowed text wins over buffer and file, as it does in size().
        if (part->m_borrowed) {
            if (wanted > 0)
                std::memcpy(data, part->m_borrowed->data() + part->m_readOffset, wanted);
            got = static_cast<ssize_t>(wanted);
        } else if (part->m_fd < 0) {
            if (wanted > 0)
                std::memcpy(data, part->m_buffer.data() + part->m_readOffset, wanted);
            got = static_cast<ssize_t>(wanted);
        } else {
            // A short read just advances the offset by what came back; only an interrupted call is
            // retried.
            do
                got = ::pread(part->m_fd, data, wanted, static_cast<off_t>(part->m_readOffset));
            while (got < 0 && errno == EINTR);
        }
        if (got < 0) {
            // The errno is kept as the system error that ZIP_SOURCE_ERROR reports.
            zip_error_set(&part->m_error, ZIP_ER_READ, errno);
            return -1;
        }
        part->m_readOffset += static_cast<std::uint64_t>(got);
        return got;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // What libzip's own buffer source reports, so the entry is written exactly as one would be.
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &part->m_error);
        if (stat == nullptr)
            return -1;
        zip_stat_init(stat);
        stat->mtime = std::time(nullptr);
        stat->size = part->size();
        stat->comp_size = part->size();
        // Stored, with comp_size equal to size, describes raw bytes; WritePackage then asks for
        // deflate on replaced parts.
        stat->comp_method = ZIP_CM_STORE;
        stat->encryption_method = ZIP_EM_NONE;
        stat->valid =
            ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->m_error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        // Commands not listed under ZIP_SOURCE_SUPPORTS fail as unsupported.
        zip_error_set(&part->m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace engine::package

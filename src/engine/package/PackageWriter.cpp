// Writing a package back: changed parts serialized anew, every other entry copied as it was stored.
#include "engine/package/PackageWriter.h"

#include "engine/Basics.h"
#include "engine/package/FormatDetection.h"
#include "engine/package/WriteAll.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine::package {

namespace {

constexpr std::uint64_t kLargestPackageInMemory = 2 * 1024 * 1024;

bool IsSmallFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) <= kLargestPackageInMemory;
}

// Copies the bytes of a finished in-memory package into the file at path.
void WriteSource(zip_source_t* bytes, const std::string& path, const std::string& failed)
{
    if (zip_source_open(bytes) != 0)
        throw Error(failed + "writing failed (" + zip_error_strerror(zip_source_error(bytes)) + ").");
    const std::unique_ptr<zip_source_t, decltype(&zip_source_close)> opened(bytes, &zip_source_close);
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw Error(failed + "writing failed (" + std::system_category().message(errno) + ").");
    auto fail = [&](int error) {
        ::close(fd);
        throw Error(failed + "writing failed (" + std::system_category().message(error) + ").");
    };
    std::array<char, 64 * 1024> chunk{};
    while (true) {
        const zip_int64_t got = zip_source_read(bytes, chunk.data(), chunk.size());
        if (got < 0) {
            const std::string reason = zip_error_strerror(zip_source_error(bytes));
            ::close(fd);
            throw Error(failed + "writing failed (" + reason + ").");
        }
        if (got == 0)
            break;
        if (const int error = WriteAll(fd, chunk.data(), static_cast<std::size_t>(got)); error != 0)
            fail(error);
    }
    if (::close(fd) != 0)
        throw Error(failed + "writing failed (" + std::system_category().message(errno) + ").");
}

} // namespace

void WritePackage(const PackageReader& source, const ReplacedParts& replaced, const std::string& path,
                  const std::string& shownAs, const std::unordered_set<std::string>& removed)
{
    const std::string failed = "The document cannot be saved as " + Quoted(shownAs) + ": ";
    const auto& entries = source.entries();
    auto copied = [&](std::size_t i) { return replaced.count(entries[i]) == 0 && removed.count(entries[i]) == 0; };
    // Copied entries go out compressed as they are, so libzip never unpacks a deflated one and would pass
    // it on damaged; each is unpacked once here, before anything is written, to check its checksum. A
    // stored one libzip checks itself as it copies it, which fails the whole save (see below).
    for (std::size_t i = 0; i < entries.size(); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (copied(i) && (zip_stat_index(source.archive(), i, 0, &stat) != 0 || stat.comp_method != ZIP_CM_STORE))
            source.verify(i);
    }
    // A small package is put together in memory and written out at once: for a file, libzip writes a
    // file of its own beside path and renames it over path, which costs more than the rest of the save.
    zip_source_t* memory = nullptr;
    if (IsSmallFile(source.path())) {
        zip_error_t error;
        zip_error_init(&error);
        memory = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_error_fini(&error);
    }
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keptMemory(memory, &zip_source_free);
    int code = 0;
    zip_t* out = nullptr;
    if (memory != nullptr) {
        zip_source_keep(memory);
        zip_error_t error;
        zip_error_init(&error);
        out = zip_open_from_source(memory, ZIP_CREATE | ZIP_TRUNCATE, &error);
        code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        if (out == nullptr)
            zip_source_free(memory);
    } else {
        out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    }
    if (out == nullptr)
        throw Error(failed + ZipErrorText(code) + ".");
    auto fail = [&](const std::string& what) {
        const std::string text = failed + what + " (" + zip_strerror(out) + ").";
        zip_discard(out);
        throw Error(text);
    };

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i];
        if (removed.count(name) != 0)
            continue;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(source.archive(), i, 0, &stat) != 0)
            fail("the entry " + name + " of the source cannot be read");
        zip_source_t* data = nullptr;
        const auto changed = replaced.find(name);
        if (changed != replaced.end())
            data = changed->second->source(out);
        else
            // Compressed bytes are copied as they are: unchanged parts stay byte-identical and large media
            // stream through without being unpacked.
            data = zip_source_zip(out, source.archive(), i, ZIP_FL_COMPRESSED, 0, -1);
        if (data == nullptr)
            fail("the entry " + name + " cannot be prepared");
        const zip_int64_t index = zip_file_add(out, name.c_str(), data, 0);
        if (index < 0) {
            zip_source_free(data);
            fail("the entry " + name + " cannot be added");
        }
        // A copied entry keeps its own method; left to the default, libzip would deflate stored entries.
        const zip_int32_t method =
            changed != replaced.end() ? ZIP_CM_DEFLATE : static_cast<zip_int32_t>(stat.comp_method);
        if (zip_set_file_compression(out, static_cast<zip_uint64_t>(index), method, 0) != 0)
            fail("the entry " + name + " cannot be given its compression method");
        if ((stat.valid & ZIP_STAT_MTIME) != 0 &&
            zip_file_set_mtime(out, static_cast<zip_uint64_t>(index), stat.mtime, 0) != 0)
            fail("the entry " + name + " cannot be dated");
    }
    if (zip_close(out) != 0) {
        if (zip_error_code_zip(zip_get_error(out)) == ZIP_ER_CRC) {
            // Which entry it was, libzip does not say.
            try {
                for (std::size_t i = 0; i < entries.size(); ++i)
                    if (copied(i))
                        source.verify(i);
            } catch (const Error&) {
                zip_discard(out);
                throw;
            }
        }
        fail("writing failed");
    }
    if (memory != nullptr)
        WriteSource(memory, path, failed);
}

} // namespace engine::package

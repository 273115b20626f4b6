// A zip package opened read-only, checked against the safety limits.
#include "engine/package/PackageReader.h"

#include "engine/Basics.h"
#include "engine/package/Crc32.h"
#include "engine/package/FormatDetection.h"
#include "engine/package/PackageLimits.h"

#include <algorithm>
#include <memory>
#include <new>
#include <zlib.h>

namespace engine::package {

namespace {

constexpr std::uint64_t kLargestKeptEntry = 64 * 1024;

std::string megabytes(std::uint64_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

std::string lowerCase(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The size and checksum of an entry's unpacked bytes, fed its packed bytes piece by piece.
class UnpackedSum
{
public:
    explicit UnpackedSum(bool deflated) : m_deflated(deflated)
    {
        if (deflated && inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~UnpackedSum()
    {
        if (m_deflated)
            inflateEnd(&m_stream);
    }
    UnpackedSum(const UnpackedSum&) = delete;
    UnpackedSum& operator=(const UnpackedSum&) = delete;

    // False when the packed bytes are not valid deflate data.
    bool add(const unsigned char* data, std::size_t size)
    {
        if (!m_deflated) {
            sum(data, size);
            return true;
        }
        m_stream.next_in = const_cast<unsigned char*>(data);
        m_stream.avail_in = static_cast<uInt>(size);
        // Bytes after the end of the stream are left alone, as libzip leaves them.
        while (!m_ended && (m_stream.avail_in > 0 || m_stream.avail_out == 0)) {
            m_stream.next_out = m_out.data();
            m_stream.avail_out = static_cast<uInt>(m_out.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_BUF_ERROR)
                break; // it wants more input
            if (result != Z_OK && result != Z_STREAM_END)
                return false;
            m_ended = result == Z_STREAM_END;
            sum(m_out.data(), m_out.size() - m_stream.avail_out);
        }
        return true;
    }
    // For bytes libzip unpacked and checked itself.
    void count(std::uint64_t size) { m_size += size; }
    // True once a deflate stream has reached its end.
    bool complete() const { return !m_deflated || m_ended; }
    std::uint64_t size() const { return m_size; }
    std::uint32_t crc() const { return m_crc; }

private:
    void sum(const unsigned char* data, std::size_t size)
    {
        m_crc = Crc32(m_crc, data, size);
        m_size += size;
    }

    bool m_deflated;
    bool m_ended = false;
    z_stream m_stream{};
    std::vector<unsigned char> m_out = std::vector<unsigned char>(m_deflated ? 256 * 1024 : 0);
    std::uint32_t m_crc = 0;
    std::uint64_t m_size = 0;
};

} // namespace

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool IsSafeEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, end - start);
        if (segment == ".." || segment == ".")
            return false;
        start = end + 1;
    }
    return true;
}

PackageReader::PackageReader(const std::string& path) : m_path(path)
{
    const std::string file = Quoted(path);
    int code = 0;
    m_archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (m_archive == nullptr) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_EOF)
            throw Error(file + " is damaged or incomplete: its zip structure cannot be read (" + ZipErrorText(code) +
                        ").");
        throw Error(file + " cannot be opened as a package: " + ZipErrorText(code) + ".");
    }
    try {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count < 0)
            throw Error(file + " is damaged: its entries cannot be listed.");
        if (static_cast<std::uint64_t>(count) > kMaxEntries)
            throw Error(file + " holds " + std::to_string(count) + " entries, more than the " +
                        std::to_string(kMaxEntries) + " a document may have; it is not processed.");
        for (auto* index : {&m_index, &m_partIndex})
            index->reserve(static_cast<std::size_t>(count));
        std::uint64_t total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
                (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) !=
                    (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE))
                throw Error(file + " is damaged: entry " + std::to_string(i) + " cannot be read (" +
                            zip_strerror(m_archive) + ").");
            if (stat.encryption_method != ZIP_EM_NONE)
                throw Error(file + " holds a zip-encrypted entry (" + stat.name + "); it cannot be processed.");
            total += stat.size;
            if (total > kMaxTotalUncompressed)
                throw Error(file + " would unpack to more than " + megabytes(kMaxTotalUncompressed) +
                            "; it is not processed (the package may be a decompression bomb).");
            if (stat.size > kRatioCheckThreshold &&
                stat.size / std::max<std::uint64_t>(stat.comp_size, 1) > kMaxCompressionRatio)
                throw Error(file + ": the entry " + stat.name + " is compressed more than " +
                            std::to_string(kMaxCompressionRatio) +
                            " to 1, which no real document does; it is not processed (the package may be a "
                            "decompression bomb).");
            if (!IsSafeEntryName(stat.name))
                throw Error(file + " is damaged: its entry name \"" + std::string(stat.name) +
                            "\" points outside the package; it is not processed.");
            if (!m_index.emplace(stat.name, m_entries.size()).second)
                throw Error(file + " is damaged: it holds the entry " + stat.name +
                            " twice, so which one is meant cannot be told; it is not processed.");
            if (const auto [other, added] = m_partIndex.emplace(lowerCase(stat.name), m_entries.size()); !added)
                throw Error(file + " is damaged: its entries " + m_entries[other->second] + " and " + stat.name +
                            " differ only in case, so they name the same part; it is not processed.");
            m_entries.emplace_back(stat.name);
            m_sizes.push_back(stat.size);
            m_checked.push_back(false);
            m_crcs.push_back((stat.valid & ZIP_STAT_CRC) != 0 ? stat.crc : 0);
            m_methods.push_back((stat.valid & (ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD)) ==
                                        (ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD)
                                    ? stat.comp_method
                                    : static_cast<std::uint16_t>(ZIP_CM_DEFAULT));
        }
    } catch (...) {
        zip_discard(m_archive);
        throw;
    }
}

PackageReader::~PackageReader()
{
    zip_discard(m_archive);
}

std::optional<std::uint64_t> PackageReader::find(const std::string& name) const
{
    const auto found = m_index.find(name);
    if (found == m_index.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::uint64_t> PackageReader::findPart(const std::string& name) const
{
    const auto found = m_partIndex.find(lowerCase(name));
    if (found == m_partIndex.end())
        return std::nullopt;
    return found->second;
}

void PackageReader::verify(std::uint64_t index) const
{
    if (m_checked.at(index))
        return;
    const std::string where = Quoted(m_path) + " is damaged: its entry " + m_entries[index];
    const std::uint16_t method = m_methods[index];
    // Stored and deflated entries are read as packed and summed here, with a faster checksum than
    // libzip's; libzip unpacks and checks any other kind.
    const bool raw = method == ZIP_CM_STORE || method == ZIP_CM_DEFLATE;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index(m_archive, index, raw ? ZIP_FL_COMPRESSED : 0), &zip_fclose);
    if (!entry)
        throw Error(where + " cannot be unpacked (" + zip_strerror(m_archive) + "); it is not processed.");
    UnpackedSum sum(method == ZIP_CM_DEFLATE);
    std::vector<unsigned char> chunk(256 * 1024);
    while (sum.size() <= m_sizes[index]) {
        const zip_int64_t got = zip_fread(entry.get(), chunk.data(), chunk.size());
        if (got < 0) {
            zip_error_t* error = zip_file_get_error(entry.get());
            if (zip_error_code_zip(error) == ZIP_ER_CRC)
                throw Error(where + " does not match its checksum; it is not processed.");
            throw Error(where + " cannot be unpacked (" + zip_error_strerror(error) + "); it is not processed.");
        }
        if (got == 0)
            break;
        if (!raw)
            sum.count(static_cast<std::uint64_t>(got));
        else if (!sum.add(chunk.data(), static_cast<std::size_t>(got)))
            throw Error(where + " cannot be unpacked (its compressed data is invalid); it is not processed.");
    }
    if (raw && !sum.complete())
        throw Error(where + " is cut short; it is not processed.");
    if (sum.size() != m_sizes[index])
        throw Error(where + " unpacks to " + (sum.size() > m_sizes[index] ? "more than" : "fewer than") + " the " +
                    std::to_string(m_sizes[index]) + " bytes it declares; it is not processed.");
    if (raw && sum.crc() != m_crcs[index])
        throw Error(where + " does not match its checksum; it is not processed.");
    m_checked[index] = true;
}

void PackageReader::keepNextRead(const std::string& name)
{
    if (const auto index = find(name); index && m_sizes[*index] <= kLargestKeptEntry)
        m_kept[*index];
}

void PackageReader::forget(const std::string& name)
{
    if (const auto index = find(name))
        m_kept.erase(*index);
}

void PackageReader::read(const std::string& name, std::uint64_t maxBytes,
                         const std::function<char*(std::size_t)>& allocate) const
{
    const std::string where = Quoted(m_path) + ", part /" + name;
    const auto index = find(name);
    if (!index)
        throw Error(where + ": the part is missing.");
    const std::uint64_t declared = m_sizes[*index];
    if (declared > maxBytes)
        throw Error(where + ": the part is larger than " + megabytes(maxBytes) + "; it is not processed.");
    const auto kept = m_kept.find(*index);
    if (kept != m_kept.end() && kept->second) {
        std::copy(kept->second->begin(), kept->second->end(), allocate(kept->second->size()));
        m_kept.erase(kept);
        return;
    }
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(m_archive, *index, 0), &zip_fclose);
    if (!entry)
        throw Error(where + " cannot be unpacked: " + zip_strerror(m_archive) + ".");
    const auto size = static_cast<std::size_t>(declared);
    char* bytes = allocate(size);
    std::size_t done = 0;
    char extra = 0;
    while (true) {
        // Once the declared size is in, one byte more is asked for, to catch an entry that unpacks to more.
        const bool full = done == size;
        const zip_int64_t got = zip_fread(entry.get(), full ? &extra : bytes + done, full ? 1 : size - done);
        if (got < 0)
            throw Error(where + " is damaged: " + zip_error_strerror(zip_file_get_error(entry.get())) + ".");
        if (got == 0)
            break;
        if (full)
            throw Error(where + " is damaged: it unpacks to more than its declared size.");
        done += static_cast<std::size_t>(got);
    }
    if (done != size)
        throw Error(where + " is damaged or truncated: it unpacks to less than its declared size.");
    m_checked[*index] = true;
    if (kept != m_kept.end())
        kept->second.emplace(bytes, size);
}

} // namespace engine::package

// A zip package opened read-only, checked against the safety limits.
#include "engine/package/PackageReader.h"

#include "engine/Basics.h"
#include "engine/package/Crc32.h"
#include "engine/package/FormatDetection.h"
#include "engine/package/PackageLimits.h"

#include <algorithm>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <zlib.h>

namespace engine::package {

namespace {

// Entries larger than 64 KiB are never kept by keepNextRead; they are unpacked again on every
// read.
constexpr std::uint64_t kLargestKeptEntry = 64 * 1024;

// Integer division truncates: 2 GiB gives 2048 MB, 256 MiB gives 256 MB, and anything below 1 MiB
// gives 0 MB.
std::string megabytes(std::uint64_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// Only ASCII A to Z count. Other bytes, including those of UTF-8 letters, are left as they are,
// here and in lowerCase.
bool hasUpperCase(std::string_view name)
{
    for (const char c : name)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}

std::string lowerCase(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Unpacks an entry piece by piece into memory its caller hands out. Stored and deflated entries are read
// packed, inflated here and summed with our checksum, several times faster than libzip's; libzip unpacks
// and checks any other kind.
class Unpacker
{
public:
    // m_raw and m_deflated are declared before m_entry, so they are set in time for the open flag
    // to depend on them. With ZIP_FL_COMPRESSED, libzip hands over packed bytes and checks no
    // checksum, which is why this class sums them itself.
    Unpacker(zip_t* archive, std::uint64_t index, std::uint16_t method, const std::string& where)
        : m_raw(method == ZIP_CM_STORE || method == ZIP_CM_DEFLATE), m_deflated(method == ZIP_CM_DEFLATE),
          m_where(where), m_entry(zip_fopen_index(archive, index, m_raw ? ZIP_FL_COMPRESSED : 0), &zip_fclose)
    {
        if (!m_entry)
            throw Error(where + " cannot be unpacked (" + zip_strerror(archive) + "); it is not processed.");
        // A negative window size makes zlib read raw deflate data with no zlib header or trailer,
        // the form a zip entry stores. Any failure to set up is reported as out of memory.
        if (m_deflated && inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~Unpacker()
    {
        // inflateEnd pairs only with a successful inflateInit2. If that call threw, the destructor
        // never runs.
        if (m_deflated)
            inflateEnd(&m_stream);
    }
    Unpacker(const Unpacker&) = delete;
    Unpacker& operator=(const Unpacker&) = delete;

    // Unpacks at most room bytes into out and returns how many; 0 once the entry holds no more.
    std::size_t unpack(unsigned char* out, std::size_t room)
    {
        // Bounded so the checksum reads bytes still in the cache.
        room = std::min(room, kStep);
        // Stored entries are passed through and summed. Entries that libzip unpacks itself are
        // passed through without being summed.
        if (!m_deflated) {
            const std::size_t got = fetch(out, room);
            if (m_raw)
                m_crc = Crc32(m_crc, out, got);
            return got;
        }
        // The loop returns as soon as any output is made and reads more packed pieces only while
        // none has been made. A 256 KiB request may therefore return fewer bytes, and callers keep
        // asking until they get 0.
        m_stream.next_out = out;
        m_stream.avail_out = static_cast<uInt>(room);
        // Bytes after the end of the stream are left alone, as libzip leaves them.
        while (!m_ended && m_stream.avail_out == room) {
            if (m_stream.avail_in == 0) {
                m_stream.next_in = m_packed.get();
                m_stream.avail_in = static_cast<uInt>(fetch(m_packed.get(), kPacked));
                // When no packed bytes are left the loop ends; if the stream never reached its
                // end, cutShort reports it.
                if (m_stream.avail_in == 0)
                    break;
            }
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                throw Error(m_where + " cannot be unpacked (its compressed data is invalid); it is not processed.");
            // Once the stream has ended, later calls produce 0 without touching the remaining
            // packed bytes.
            m_ended = result == Z_STREAM_END;
        }
        const std::size_t got = room - m_stream.avail_out;
        m_crc = Crc32(m_crc, out, got);
        return got;
    }
    // True when a deflate stream stopped before its end.
    bool cutShort() const { return m_deflated && !m_ended; }
    // False when bytes summed here do not match crc; libzip checks the others itself.
    bool matches(std::uint32_t crc) const { return !m_raw || m_crc == crc; }

private:
    // kStep bounds the output of one call; kPacked is the size of the buffer that packed input is
    // read into.
    static constexpr std::size_t kStep = 256 * 1024;
    static constexpr std::size_t kPacked = 64 * 1024;

    std::size_t fetch(unsigned char* out, std::size_t room)
    {
        // A negative count is a libzip failure. ZIP_ER_CRC gets the same message as a mismatch
        // found by matches, so both cases read alike.
        const zip_int64_t got = zip_fread(m_entry.get(), out, room);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        zip_error_t* error = zip_file_get_error(m_entry.get());
        if (zip_error_code_zip(error) == ZIP_ER_CRC)
            throw Error(m_where + " does not match its checksum; it is not processed.");
        throw Error(m_where + " cannot be unpacked (" + zip_error_strerror(error) + "); it is not processed.");
    }

    bool m_raw;
    bool m_deflated;
    bool m_ended = false;
    // This is a reference, so the string passed as where must outlive the Unpacker, as it does in
    // unpackChecked.
    const std::string& m_where;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> m_entry;
    z_stream m_stream{};
    // This depends on m_deflated being declared earlier; only deflated entries need a buffer for
    // packed input.
    std::unique_ptr<unsigned char[]> m_packed =
        m_deflated ? std::make_unique_for_overwrite<unsigned char[]>(kPacked) : nullptr;
    // It starts at 0, the value Crc32 starts from.
    std::uint32_t m_crc = 0;
};

// Unpacks the entry at index into the declared bytes at into or, when into is null, through a chunk of its
// own that is dropped, and checks its size and checksum; throws engine::Error beginning with where.
void unpackChecked(zip_t* archive, std::uint64_t index, std::uint16_t method, std::uint64_t declared, std::uint32_t crc,
                   const std::string& where, unsigned char* into)
{
    Unpacker unpacker(archive, index, method, where);
    // With into, the declared bytes go straight to into and one further byte is asked for into
    // extra. Without into, every byte passes through a 256 KiB scratch chunk and only the count is
    // kept.
    unsigned char extra = 0;
    const std::size_t spareSize = into != nullptr ? 1 : 256 * 1024;
    const auto chunk = into != nullptr ? nullptr : std::make_unique_for_overwrite<unsigned char[]>(spareSize);
    unsigned char* spare = into != nullptr ? &extra : chunk.get();
    std::uint64_t done = 0;
    // Example: declared is 10 and the entry holds 12 bytes. The first call fills 10; the next asks
    // for 1 byte into extra and gets it, so done becomes 11 and the loop ends with the overflow
    // error. An oversized entry is never unpacked to its end.
    while (done <= declared) {
        // Once the declared size is in, more is asked for, to catch an entry that unpacks to more.
        const bool own = into == nullptr || done == declared;
        const std::size_t got = own ? unpacker.unpack(spare, spareSize)
                                    : unpacker.unpack(into + done, static_cast<std::size_t>(declared - done));
        if (got == 0)
            break;
        done += got;
    }
    if (done > declared)
        throw Error(where + " unpacks to more than its declared size of " + std::to_string(declared) +
                    " bytes; it is not processed.");
    // A truncated stream also yields fewer bytes than declared; checking cutShort first gives that
    // case the more exact message.
    if (unpacker.cutShort())
        throw Error(where + " is cut short; it is not processed.");
    if (done < declared)
        throw Error(where + " unpacks to less than its declared size of " + std::to_string(declared) +
                    " bytes; it is not processed.");
    // The checksum is tested last, only on an entry whose size came out right.
    if (!unpacker.matches(crc))
        throw Error(where + " does not match its checksum; it is not processed.");
}

// Inflates a deflated entry of packedSize bytes whole into the declared bytes at into, with libdeflate,
// about twice as fast as zlib piece by piece, and checks its checksum. False when anything is amiss: the piece
// by piece unpacker then tells what.
bool inflateWhole(zip_t* archive, std::uint64_t index, std::uint64_t packedSize, std::uint64_t declared,
                  std::uint32_t crc, unsigned char* into, libdeflate_decompressor* decompressor)
{
    // The entry is opened packed, so libzip neither inflates nor checks the checksum; Crc32 below
    // does.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED),
                                                             &zip_fclose);
    if (!entry)
        return false;
    // One byte more than packedSize is read for. An entry holding more packed data than recorded
    // makes done exceed packedSize, and the fast path is declined.
    const auto packed = std::make_unique_for_overwrite<unsigned char[]>(packedSize + 1);
    std::uint64_t done = 0;
    while (done <= packedSize) {
        const zip_int64_t got = zip_fread(entry.get(), packed.get() + done, packedSize + 1 - done);
        if (got <= 0)
            break;
        done += static_cast<std::uint64_t>(got);
    }
    std::size_t unpacked = 0;
    // Bytes after the end of the stream are left alone, as libzip leaves them.
    std::size_t used = 0;
    // libdeflate must produce exactly declared bytes, and used lets it stop before the packed
    // input ends. On false, into may be partly written; the piece by piece unpacker then writes it
    // again from the start.
    return done == packedSize &&
           libdeflate_deflate_decompress_ex(decompressor, packed.get(), packedSize, into, declared, &used, &unpacked) ==
               LIBDEFLATE_SUCCESS &&
           unpacked == declared && Crc32(0, into, unpacked) == crc;
}

} // namespace

// Builds a libzip error from a bare code only to get its text, then releases it.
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
    // Rejects an empty or absolute name and any segment that is . or .. on its own. Empty
    // segments, as in a//b or after a trailing slash, are allowed, and a backslash is not a
    // separator.
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    // start <= size also checks the segment after a final slash. Example: word/../x splits into
    // word, .. and x, and is refused.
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
        // These codes mean the bytes are not a readable zip, so the message calls the file
        // damaged. Any other code, such as a failure to open, is reported as it is.
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_EOF)
            throw Error(file + " is damaged or incomplete: its zip structure cannot be read (" + ZipErrorText(code) +
                        ").");
        throw Error(file + " cannot be opened as a package: " + ZipErrorText(code) + ".");
    }
    try {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count < 0)
            throw Error(file + " is damaged: its entries cannot be listed.");
        // The count is checked before reserve, so a huge count never sizes the vectors.
        if (static_cast<std::uint64_t>(count) > kMaxEntries)
            throw Error(file + " holds " + std::to_string(count) + " entries, more than the " +
                        std::to_string(kMaxEntries) + " a document may have; it is not processed.");
        m_index.reserve(static_cast<std::size_t>(count));
        std::uint64_t total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            // Every check below needs the name, size and packed size, so an entry lacking any of
            // them is treated as damage.
            if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
                (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) !=
                    (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE))
                throw Error(file + " is damaged: entry " + std::to_string(i) + " cannot be read (" +
                            zip_strerror(m_archive) + ").");
            if (stat.encryption_method != ZIP_EM_NONE)
                throw Error(file + " holds a zip-encrypted entry (" + stat.name + "); it cannot be processed.");
            // This sums declared sizes. Each later read refuses an entry that unpacks to another
            // size, so the declared total bounds what is unpacked.
            total += stat.size;
            if (total > kMaxTotalUncompressed)
                throw Error(file + " would unpack to more than " + megabytes(kMaxTotalUncompressed) +
                            "; it is not processed (the package may be a decompression bomb).");
            // Only entries above 1 MiB are tested: 2 MiB packed into 4 KiB is 512 to 1 and
            // refused. A packed size of 0 counts as 1, so nothing divides by zero.
            if (stat.size > kRatioCheckThreshold &&
                stat.size / std::max<std::uint64_t>(stat.comp_size, 1) > kMaxCompressionRatio)
                throw Error(file + ": the entry " + stat.name + " is compressed more than " +
                            std::to_string(kMaxCompressionRatio) +
                            " to 1, which no real document does; it is not processed (the package may be a "
                            "decompression bomb).");
            if (!IsSafeEntryName(stat.name))
                throw Error(file + " is damaged: its entry name \"" + std::string(stat.name) +
                            "\" points outside the package; it is not processed.");
            // The new entry's index is m_entries.size(), the position it takes in every parallel
            // vector filled below.
            if (!m_index.emplace(stat.name, m_entries.size()).second)
                throw Error(file + " is damaged: it holds the entry " + stat.name +
                            " twice, so which one is meant cannot be told; it is not processed.");
            // This runs after the exact-name check, so only names that differ in case reach it.
            if (const auto other = earlierInOtherCase(stat.name))
                throw Error(file + " is damaged: its entries " + m_entries[*other] + " and " + stat.name +
                            " differ only in case, so they name the same part; it is not processed.");
            m_entries.emplace_back(stat.name);
            m_sizes.push_back(stat.size);
            m_packedSizes.push_back(stat.comp_size);
            m_checked.push_back(false);
            // Without a known checksum the method is stored as ZIP_CM_DEFAULT. Neither Unpacker
            // nor read takes its fast path for that method, so an entry whose crc is stored as 0
            // is left to libzip to unpack and check.
            m_crcs.push_back((stat.valid & ZIP_STAT_CRC) != 0 ? stat.crc : 0);
            m_methods.push_back((stat.valid & (ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD)) ==
                                        (ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD)
                                    ? stat.comp_method
                                    : static_cast<std::uint16_t>(ZIP_CM_DEFAULT));
        }
    } catch (...) {
        // A constructor that throws runs no destructor, so the archive is released here.
        zip_discard(m_archive);
        throw;
    }
}

void PackageReader::FreeDecompressor::operator()(libdeflate_decompressor* decompressor) const
{
    libdeflate_free_decompressor(decompressor);
}

PackageReader::~PackageReader()
{
    // The archive was opened read-only, so discarding closes it without writing anything.
    zip_discard(m_archive);
}

std::optional<std::uint64_t> PackageReader::find(const std::string& name) const
{
    // An exact, case-sensitive lookup.
    const auto found = m_index.find(name);
    if (found == m_index.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::uint64_t> PackageReader::findPart(const std::string& name) const
{
    // A case-insensitive lookup. A name with upper case is indexed under its lower-case form in
    // m_upperCaseIndex; a name without any is in m_index under itself. Example: Word/Document.xml
    // is found whether the package spells it that way or all in lower case.
    const std::string lower = lowerCase(name);
    if (const auto found = m_upperCaseIndex.find(lower); found != m_upperCaseIndex.end())
        return found->second;
    return find(lower);
}

// Called during construction with each new name, after the name has gone into m_index but before
// it is appended to m_entries.
std::optional<std::uint64_t> PackageReader::earlierInOtherCase(const std::string& name)
{
    // Entry names are nearly all in lower case: only those that are not need an index of their own.
    if (!hasUpperCase(name)) {
        // An all-lower-case name can clash only with an earlier mixed-case one, since an identical
        // earlier name was already refused.
        const auto found = m_upperCaseIndex.find(name);
        return found == m_upperCaseIndex.end() ? std::nullopt : std::optional(found->second);
    }
    std::string lower = lowerCase(name);
    // lower differs from name, so the name just added to m_index cannot match itself here.
    if (const auto found = findPart(lower))
        return found;
    // The first spelling wins; m_entries.size() is the index this entry is about to get.
    m_upperCaseIndex.emplace(std::move(lower), m_entries.size());
    return std::nullopt;
}

void PackageReader::verify(std::uint64_t index) const
{
    // at() throws for an index out of range. A checked entry is not unpacked again, and the flag
    // is set only after unpackChecked returns.
    if (m_checked.at(index))
        return;
    // Unpacks through a scratch chunk and keeps no bytes, only to prove the size and the checksum.
    unpackChecked(m_archive, index, m_methods[index], m_sizes[index], m_crcs[index],
                  Quoted(m_path) + " is damaged: its entry " + m_entries[index], nullptr);
    m_checked[index] = true;
}

void PackageReader::keepNextRead(const std::string& name)
{
    // Creates an empty slot for a known entry of at most 64 KiB. The next read fills the slot, and
    // the read after that is served from it. Unknown or larger names are ignored.
    if (const auto index = find(name); index && m_sizes[*index] <= kLargestKeptEntry)
        m_kept[*index];
}

void PackageReader::forget(const std::string& name)
{
    // Drops the slot and any bytes held in it.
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
    // The declared size is tested before anything is allocated, and unpacking later holds the
    // entry to that size.
    if (declared > maxBytes)
        throw Error(where + ": the part is larger than " + megabytes(maxBytes) + "; it is not processed.");
    const auto kept = m_kept.find(*index);
    // A filled slot is copied out and erased, so kept bytes serve one read. An empty slot falls
    // through and is filled below.
    if (kept != m_kept.end() && kept->second) {
        std::copy(kept->second->begin(), kept->second->end(), allocate(kept->second->size()));
        m_kept.erase(kept);
        return;
    }
    const auto size = static_cast<std::size_t>(declared);
    // allocate receives the declared size and must return room for that many bytes.
    char* bytes = allocate(size);
    auto* into = reinterpret_cast<unsigned char*>(bytes);
    // A part is inflated whole where its packed bytes are no more than deflate ever makes of its size.
    const std::uint64_t packedSize = m_packedSizes[*index];
    // One decompressor is made on first use and reused. If it cannot be made, every read takes the
    // piece by piece path.
    if (!m_decompressor)
        m_decompressor.reset(libdeflate_alloc_decompressor());
    // Example: a declared size of 80000 allows a packed size up to 80000 + 10000 + 1024 = 91024.
    // Any other method, a larger packed size or a failed fast inflate goes through unpackChecked,
    // which also says what is wrong.
    if (m_methods[*index] != ZIP_CM_DEFLATE || packedSize > declared + declared / 8 + 1024 || !m_decompressor ||
        !inflateWhole(m_archive, *index, packedSize, declared, m_crcs[*index], into, m_decompressor.get()))
        unpackChecked(m_archive, *index, m_methods[*index], declared, m_crcs[*index],
                      Quoted(m_path) + " is damaged: its part /" + name, into);
    // Marks the entry as checked, so verify skips it.
    m_checked[*index] = true;
    if (kept != m_kept.end())
        kept->second.emplace(bytes, size);
}

} // namespace engine::package

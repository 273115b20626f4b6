// A zip package opened read-only, checked against the safety limits.
#pragma once

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct libdeflate_decompressor;

namespace engine::package {

// libzip's description of an error code.
std::string ZipErrorText(int code);

// True for an entry name that stays inside the package: relative, with no "." or ".." segment.
bool IsSafeEntryName(std::string_view name);

class PackageReader
{
public:
    // Opens path read-only and checks entry count, declared sizes and compression ratios; throws
    // engine::Error naming the file otherwise.
    explicit PackageReader(const std::string& path);
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    const std::string& path() const { return m_path; }
    // Entry names in archive order.
    const std::vector<std::string>& entries() const { return m_entries; }
    // Index of the entry with exactly this name (no leading slash).
    std::optional<std::uint64_t> find(const std::string& name) const;
    // Index of the entry whose name equals this one ignoring ASCII case, as part names are compared.
    std::optional<std::uint64_t> findPart(const std::string& name) const;
    // The unpacked size the entry at index declares.
    std::uint64_t declaredSize(std::uint64_t index) const { return m_sizes[index]; }
    // Unpacks an entry of at most maxBytes straight into memory allocate(declared size) hands out, so a
    // large part is not copied on its way to the parser; counts while inflating so a lying header cannot
    // make it grow past its declared size, and checks its checksum.
    void read(const std::string& name, std::uint64_t maxBytes, const std::function<char*(std::size_t)>& allocate) const;
    // Keeps the bytes the next read of this entry unpacks, when they are few, so the read after it costs
    // no unpacking; forget drops them unused.
    void keepNextRead(const std::string& name);
    void forget(const std::string& name);
    // Unpacks the entry at index in bounded pieces to check its size and checksum, and drops the bytes;
    // throws engine::Error naming the entry when it is damaged. An entry read whole before is not read again.
    void verify(std::uint64_t index) const;
    zip_t* archive() const { return m_archive; }

private:
    // The index of an entry read before whose name equals name ignoring ASCII case; notes name when it holds a
    // capital, as the next entry in the list.
    std::optional<std::uint64_t> earlierInOtherCase(const std::string& name);

    std::string m_path;
    zip_t* m_archive = nullptr;
    std::vector<std::string> m_entries;
    std::vector<std::uint64_t> m_sizes;
    std::vector<std::uint64_t> m_packedSizes;
    std::vector<std::uint32_t> m_crcs;
    std::vector<std::uint16_t> m_methods; // compression method, or ZIP_CM_DEFAULT when unknown
    mutable std::vector<bool> m_checked;
    mutable std::unordered_map<std::uint64_t, std::optional<std::string>> m_kept; // empty until read
    std::unordered_map<std::string, std::uint64_t> m_index;
    // The entries whose names hold an ASCII capital, keyed by the name in lower case.
    std::unordered_map<std::string, std::uint64_t> m_upperCaseIndex;
    struct FreeDecompressor
    {
        void operator()(libdeflate_decompressor* decompressor) const;
    };
    mutable std::unique_ptr<libdeflate_decompressor, FreeDecompressor> m_decompressor; // made on first need
};

} // namespace engine::package

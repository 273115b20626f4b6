// The zip checksum (CRC-32), several times faster than zlib's where the processor multiplies without carry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::package {

// Continues crc (0 to start) over size bytes at data, as zlib's crc32 does.
std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size);

} // namespace engine::package

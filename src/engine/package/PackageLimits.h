// Safety limits every package must respect before anything is unpacked.
#pragma once

#include <cstdint>

namespace engine::package {

// Most entries a package may hold: Word documents have a few dozen to a few hundred, a mail merge of
// thousands of letters with their own headers and footers tens of thousands.
inline constexpr std::uint64_t kMaxEntries = 100000;
// Most bytes all entries together may declare when unpacked.
inline constexpr std::uint64_t kMaxTotalUncompressed = 2ULL * 1024 * 1024 * 1024;
// Most bytes one XML part may unpack to (parts are held in memory while processed).
inline constexpr std::uint64_t kMaxXmlPartSize = 256ULL * 1024 * 1024;
// Entries larger than this must not unpack to more than kMaxCompressionRatio times their packed size.
inline constexpr std::uint64_t kRatioCheckThreshold = 1024 * 1024;
inline constexpr std::uint64_t kMaxCompressionRatio = 400;

} // namespace engine::package

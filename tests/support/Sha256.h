// SHA-256 of a string, for expected texts too large to keep in full.
#pragma once

#include <string>
#include <string_view>

namespace corpus {

// Lower-case hexadecimal digest, as sha256sum and Python's hashlib print it.
std::string Sha256Hex(std::string_view data);

} // namespace corpus

// SHA-256 of a string, for expected texts kept as a digest rather than in full.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// Lower-case hexadecimal digest, as sha256sum and Python's hashlib print it.
std::string Sha256Hex(std::string_view data);

} // namespace testsupport

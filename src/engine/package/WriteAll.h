// Writing a whole buffer to a file descriptor, through short writes and interrupted calls.
#pragma once

#include <cstddef>

namespace engine::package {

// Writes size bytes at the descriptor's current offset; returns 0, or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size);

} // namespace engine::package

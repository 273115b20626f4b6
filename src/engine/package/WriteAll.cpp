// Writing a whole buffer to a file descriptor, through short writes and interrupted calls.
#include "engine/package/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace engine::package {

int WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace engine::package

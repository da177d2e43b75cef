/*
 * Checks the opened descriptor rather than the path, then reads as many bytes as the file held at
 * that check into the caller's string. A failure after the open closes the descriptor, fills
 * `problem` and returns false; `text` is left as it was until the type and size checks have
 * passed.
 */
#include "engine/core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& problem) {
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("it cannot be opened for reading: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        problem = "it is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        // The shift rounds the limit down to whole MiB: 1572864 bytes is reported as 1.
        problem = "it is " + std::to_string(info.st_size) + " bytes, more than the " +
                  std::to_string(maxBytes >> 20) + " MiB it may hold";
        return false;
    }
    text.assign(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    // A read may return fewer bytes than asked for, so each pass continues at `got`.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::string("reading it failed: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;  // the file shrank while it was read: what is there is the file
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return true;
}

}  // namespace Engine

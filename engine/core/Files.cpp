/*
 * Checks a path before the program reads from it or writes into it, and reports a refusal as false
 * plus a text for the user. ReadRegularFile opens first and inspects the descriptor, so type, size
 * and bytes all belong to the same file. PrepareOutputFolder works on the path and makes at most
 * one folder level.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
        problem = "it is " + std::to_string(info.st_size) + " bytes, more than the " +
                  std::to_string(maxBytes >> 20) + " MiB it may hold";
        return false;
    }
    text.assign(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    // read may deliver less than asked, so each pass continues at offset got; an interrupted call
    // is simply repeated. Bytes appended after fstat are not read.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before close, which could change errno.
            problem = std::string("reading it failed: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;  // the file shrank while it was read: what is there is the file
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Cuts the zero filler left when the file ended early.
    text.resize(got);
    return true;
}

bool PrepareOutputFolder(const std::string& dir, const std::string& option, std::string& error, bool create) {
    namespace fs = std::filesystem;
    // Passing an error_code selects the overloads that report failures here instead of throwing.
    std::error_code ec;
    const fs::path path(dir);
    if (fs::exists(path, ec)) {
        if (!fs::is_directory(path, ec)) {
            error = option + ": " + dir + " is not a folder";
            return false;
        }
    } else {
        // A bare name such as "out" has no parent part, so the current folder stands in.
        const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (!fs::is_directory(parent, ec)) {
            error = option + ": " + dir + " cannot be made: " + parent.string() + " is not an existing folder";
            return false;
        }
        if (!create) {
            // Adding an entry to a folder needs both write and search permission on it.
            if (::access(parent.c_str(), W_OK | X_OK) == 0) return true;
            error = option + ": " + dir + " cannot be made: " + parent.string() + " is not writable";
            return false;
        }
        // create_directory also returns false, without an error, when the folder has appeared
        // since the check, so only ec counts as failure.
        if (!fs::create_directory(path, ec) && ec) {
            error = option + ": cannot make " + dir + ": " + ec.message();
            return false;
        }
    }
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        error = option + ": " + dir + " is not writable: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace Engine

#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Diagnostics.h"

namespace Engine {

namespace fs = std::filesystem;

ENGINE_STRING_CONCAT_WARNINGS_OFF
std::string QuotedPath(const fs::path& path) { return "'" + path.string() + "'"; }
ENGINE_STRING_CONCAT_WARNINGS_ON

std::string ErrnoText(int error) { return std::generic_category().message(error); }

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "<file>.tmp-<pid>-<n>": unique per process and per write, so concurrent
// writers (two threads, or two processes on one data directory) never write
// into each other's temporary file.
fs::path TempPathFor(const fs::path& file) {
    static std::atomic<unsigned long long> counter{0};
    return fs::path(file.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1, std::memory_order_relaxed)));
}

std::atomic<SyncObserver> g_syncObserver{nullptr};

}  // namespace

void SetSyncObserver(SyncObserver observer) { g_syncObserver.store(observer); }

bool SyncToDisk(int fd) {
    if (SyncObserver observer = g_syncObserver.load()) observer();
    return ::fsync(fd) == 0;
}

bool SyncDataToDisk(int fd) {
    if (SyncObserver observer = g_syncObserver.load()) observer();
    return ::fdatasync(fd) == 0;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
    const fs::path directory = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        error = "cannot write " + QuotedPath(file) + ": cannot create the directory: " + ec.message();
        return false;
    }
    const fs::path temp = TempPathFor(file);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // The messages name the file and the step, not the temporary's own name (new
        // with every write), so that a cause that fails every save reads the same each time.
        error = "cannot write " + QuotedPath(file) + ": cannot create its temporary file: " + ErrnoText(errno);
        return false;
    }
    // The data must be on the disk before the rename makes it the file, or a
    // power cut could leave a renamed but empty file.
    bool written = WriteAll(fd, bytes.data(), bytes.size());
    int failure = errno;
    if (written && !SyncToDisk(fd)) {
        written = false;
        failure = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written) {
        error = "cannot write " + QuotedPath(file) + ": writing its temporary file failed: " + ErrnoText(failure);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        failure = errno;
        error = "cannot write " + QuotedPath(file) + ": renaming its temporary file over it failed: " + ErrnoText(failure);
        ::unlink(temp.c_str());
        return false;
    }
    // Some file systems refuse fsync on a directory; the content is safe by
    // then, so that is not an error.
    int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        SyncToDisk(dirFd);
        ::close(dirFd);
    }
    return true;
}

void RemoveStaleTemporaries(const fs::path& file) {
    const fs::path directory = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool ReadWholeFile(const fs::path& file, std::string& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + QuotedPath(file) + ": " + ErrnoText(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + QuotedPath(file) + ": read error";
        return false;
    }
    out = buffer.str();
    return true;
}

}  // namespace Engine

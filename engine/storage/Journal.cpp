#include "engine/storage/Journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "engine/storage/AtomicFile.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSuffix = ".journal-";

}  // namespace

Journal::Journal(fs::path base) : base_(std::move(base)) {
    directory_ = base_.has_parent_path() ? base_.parent_path() : fs::path(".");
}

Journal::~Journal() {
    if (fd_ >= 0) ::close(fd_);
    for (int fd : toClose_) ::close(fd);
}

fs::path Journal::GenerationPath(uint64_t generation) const {
    return fs::path(base_.string() + kSuffix + std::to_string(generation));
}

Journal::Contents Journal::Read() {
    Contents out;
    const std::string prefix = base_.filename().string() + kSuffix;
    std::vector<std::pair<uint64_t, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        uint64_t generation = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        auto [ptr, error] = std::from_chars(first, last, generation);
        if (error != std::errc() || ptr != last) continue;  // not one of ours (a set-aside copy, say)
        found.emplace_back(generation, it->path());
    }
    std::sort(found.begin(), found.end());
    for (const auto& [generation, path] : found) {
        std::string text, error;
        if (!ReadWholeFile(path, text, error)) {
            // Left where it is (never retired): its lines may be the only copy.
            out.errors.push_back(error);
            continue;
        }
        out.files.push_back(path);
        size_t start = 0, number = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.lines.push_back(Line{text.substr(start, end - start), path, ++number});
        if (start < text.size()) out.tornFiles.push_back(path);
    }
    std::lock_guard lock(mutex_);
    if (!found.empty()) nextGeneration_ = std::max(nextGeneration_, found.back().first + 1);
    rotated_.insert(rotated_.end(), out.files.begin(), out.files.end());
    return out;
}

int Journal::OpenGeneration(uint64_t generation, std::string& error) const {
    const fs::path path = GenerationPath(generation);
    std::error_code ec;
    fs::create_directories(directory_, ec);  // a data directory not made yet (its error shows in open's)
    // O_EXCL: a generation is this process's alone, never appended to after a kill.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) error = "cannot open the journal " + QuotedPath(path) + ": " + ErrnoText(errno);
    return fd;
}

bool Journal::Append(std::string_view bytes, std::string& error) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
        const uint64_t generation = nextGeneration_++;
        fd_ = OpenGeneration(generation, error);
        if (fd_ < 0) return false;
        generation_ = generation;
        bytes_ = 0;
        directorySynced_ = false;
    }
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int failure = n < 0 ? errno : ENOSPC;
            error = "cannot append to the journal " + QuotedPath(GenerationPath(generation_)) + ": " + ErrnoText(failure);
            // What reached the file is a torn last line; the next append starts afresh.
            toClose_.push_back(fd_);
            rotated_.push_back(GenerationPath(generation_));
            fd_ = -1;
            return false;
        }
        data += n;
        left -= size_t(n);
        bytes_ += uint64_t(n);
    }
    return true;
}

uint64_t Journal::BytesInUse() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool Journal::Sync(std::string& error) {
    int fd;
    bool directory;
    uint64_t generation;
    std::vector<int> close;
    {
        std::lock_guard lock(mutex_);
        fd = fd_;
        directory = !directorySynced_;
        generation = generation_;
        close.swap(toClose_);
    }
    for (int c : close) ::close(c);
    if (fd < 0) return true;
    // Only this thread closes fd (Rotate), so it stays valid while an append goes on.
    if (!SyncDataToDisk(fd)) {
        error = "cannot flush the journal " + QuotedPath(GenerationPath(generation)) + ": " + ErrnoText(errno);
        return false;
    }
    if (directory) {
        const int dirFd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            SyncToDisk(dirFd);  // some file systems refuse it; the data is safe anyway
            ::close(dirFd);
        }
        std::lock_guard lock(mutex_);
        if (fd_ == fd) directorySynced_ = true;
    }
    return true;
}

std::vector<fs::path> Journal::Rotate(bool openNext) {
    int next = -1;
    uint64_t nextGeneration = 0;
    std::vector<int> close;
    {
        std::lock_guard lock(mutex_);
        close.swap(toClose_);
        // An empty generation in use can stay in use; with none in use, the next
        // append opens one (no empty file is made in advance for a writer that may
        // never append again).
        const bool keep = openNext && fd_ >= 0 && bytes_ == 0;
        openNext = openNext && fd_ >= 0;
        if (openNext && !keep) nextGeneration = nextGeneration_++;
        if (keep) {
            std::vector<fs::path> out;
            out.swap(rotated_);
            for (int c : close) ::close(c);
            return out;
        }
    }
    for (int c : close) ::close(c);
    std::string ignored;  // a file that cannot be opened now is opened by the next append
    if (openNext) next = OpenGeneration(nextGeneration, ignored);
    int old;
    std::vector<fs::path> out;
    {
        std::lock_guard lock(mutex_);  // held for the swap only
        old = fd_;
        if (old >= 0) rotated_.push_back(GenerationPath(generation_));
        fd_ = next;
        generation_ = nextGeneration;
        bytes_ = 0;
        directorySynced_ = next < 0;
        out.swap(rotated_);
    }
    if (old >= 0) ::close(old);
    return out;
}

void Journal::Retire(const std::vector<fs::path>& files) {
    std::error_code ec;
    for (const fs::path& file : files) fs::remove(file, ec);
}

}  // namespace Engine

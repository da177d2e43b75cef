#pragma once
// An append-only journal of text lines beside a file that is rewritten whole
// (a snapshot): the cheap half of keeping a growing state on the disk.
//
// Lines go to "<base>.journal-<generation>" in the base file's directory, each
// append one write() to a file opened with O_APPEND and no flush: once write()
// has returned the bytes belong to the kernel, so a killed process loses none of
// them (a power cut may, until Sync). The generation in use is replaced by a new
// one with Rotate, which holds the journal's lock only to swap the descriptor
// (the new file is opened before); the generations rotated out are deleted with
// Retire once a snapshot that covers them is on the disk. A process never appends
// to a generation it did not open, so a line torn by a kill or a failed write is
// always the last of its file.
//
// Append may be called from any thread; Sync, Rotate and Retire from one thread
// (the writer), never together. The lines of a rotated generation are made safe
// from a power cut by the snapshot that covers them, not flushed themselves.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Journal {
public:
    // Finds nothing yet: call Read first, so that new generations number after the old.
    explicit Journal(std::filesystem::path base);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    struct Line {
        std::string text;  // without its '\n'
        std::filesystem::path file;
        size_t number = 0;  // 1-based, within its file
    };
    struct Contents {
        std::vector<Line> lines;                      // oldest generation first, in file order
        std::vector<std::filesystem::path> files;     // the generations read, oldest first
        std::vector<std::filesystem::path> tornFiles;  // those whose last line lacks its '\n' (left out)
        std::vector<std::string> errors;              // files that could not be read (named; left alone)
    };
    // Every generation on the disk. The files read count as rotated out: the
    // next Rotate returns them too.
    Contents Read();

    // Appends `bytes` (whole lines) with one write(); opens a new generation when
    // none is open. False with an error naming the file when it fails; the bytes
    // that reached the file then end torn, and the next append starts a new generation.
    bool Append(std::string_view bytes, std::string& error);
    // Flushes what was appended to the generation in use (and, once, its directory entry).
    bool Sync(std::string& error);
    // Bytes appended to the generation in use.
    uint64_t BytesInUse() const;
    // Ends the generation in use: the next append goes to a new file (opened here
    // when `openNext` and a generation was in use, else by that append). Returns every generation rotated out
    // so far and not yet handed out: what a snapshot taken after this call covers.
    std::vector<std::filesystem::path> Rotate(bool openNext);
    // Deletes generations that a snapshot on the disk covers.
    static void Retire(const std::vector<std::filesystem::path>& files);

    std::filesystem::path GenerationPath(uint64_t generation) const;

private:
    int OpenGeneration(uint64_t generation, std::string& error) const;

    std::filesystem::path base_;
    std::filesystem::path directory_;

    mutable std::mutex mutex_;  // the descriptor and the numbers below
    int fd_ = -1;
    uint64_t generation_ = 0;      // of fd_
    uint64_t nextGeneration_ = 1;  // the next one to open
    uint64_t bytes_ = 0;           // appended to fd_
    bool directorySynced_ = true;  // the directory entry of fd_'s file is on the disk
    std::vector<std::filesystem::path> rotated_;  // out of use, not yet handed out by Rotate
    // Descriptors taken out of use by a failed append: closed by the writer's
    // next Sync or Rotate, so a descriptor it is flushing is never closed under it.
    std::vector<int> toClose_;
};

}  // namespace Engine

#pragma once
// Whole-file replacement that a crash or a kill never leaves half done: the
// bytes go to a temporary file next to the target (a name of its own for every
// write, so two writers never share one), which is flushed to the disk and then
// renamed over the target; the directory is flushed too so the rename itself
// lasts. The file on disk is always either the old or the new content.
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// fsync of `fd`, through the one place where the storage layer flushes to the
// disk (files, directories, journals), so that tests can see on which thread
// it happens. False with errno set when the flush fails.
bool SyncToDisk(int fd);
// fdatasync of `fd`: the data and the size, not the times (same observer).
bool SyncDataToDisk(int fd);
// Called (on the flushing thread) before every flush above; nullptr for none.
// For tests, which count the flushes made on each thread.
using SyncObserver = void (*)();
void SetSyncObserver(SyncObserver observer);

// Creates the parent directory if needed. False with an error naming the file
// (and the step that failed) when it cannot be written; the old file is then
// untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Deletes the temporary files of WriteFileAtomically for `file` that writers
// killed mid-write left behind (those of processes that no longer run).
void RemoveStaleTemporaries(const std::filesystem::path& file);

// How the storage layer's error messages name a file and a failed call: the
// path in single quotes, and errno's text.
std::string QuotedPath(const std::filesystem::path& path);
std::string ErrnoText(int error);

// The whole content of a file; false with an error naming the file when it
// cannot be read (a missing file is an error too: check existence first).
bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error);

}  // namespace Engine

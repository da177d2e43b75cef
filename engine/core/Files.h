#pragma once
// Files and folders that a person names: reading a whole file that came from outside,
// and making a folder the program writes into.
#include <cstddef>
#include <string>

namespace Engine {

// Only a regular file of at most `maxBytes` is read: a FIFO would block the caller, a
// link to a device could be read until memory runs out, a folder reads as nothing.
// True with the file's bytes in `text`; false with `problem` saying why, as in
// "it is not a regular file" (to follow the file's name in a message).
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& problem);

// A folder to write into, named by `option` (as "--record"): used when it is a writable
// folder, made when only its last part is missing, refused otherwise, so a mistyped path
// never creates folders elsewhere (say at the filesystem root). False with `error` set.
// With `create` false nothing is made: it only checks that the folder could be.
bool PrepareOutputFolder(const std::string& dir, const std::string& option, std::string& error, bool create = true);

}  // namespace Engine

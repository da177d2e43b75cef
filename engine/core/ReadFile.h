#pragma once
// Reading a whole file that came from outside (a settings file, a script): only a
// regular file of at most a given size is read. A FIFO would block the caller, a link
// to a device could be read until memory runs out, a folder reads as nothing; each is
// refused with a reason instead.
#include <cstddef>
#include <string>

namespace Engine {

// True with the file's bytes in `text`; false with `problem` saying why, as in
// "it is not a regular file" (to follow the file's name in a message).
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& problem);

}  // namespace Engine

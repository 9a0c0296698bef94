// The clipboard's bytes through a pipe, as Wayland and the desktop portal hand
// them between programs: written whole, or read to the end while the main
// thread keeps serving its events (the writer may be a window of this process).
#pragma once

#include <chrono>
#include <string>

namespace platform {

// Blocks until every byte is written; false when the reader went away.
bool writeAll(int file, const std::string& bytes);

// Reads until the writer closes, at most for the limit; what came by then.
std::string readServingEvents(int file, std::chrono::milliseconds limit);

} // namespace platform

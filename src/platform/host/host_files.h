// Host files named by settings and scripts. Any of them may be something other
// than a file (a FIFO, a directory, a device): such paths are refused instead of
// read or written, and nothing is opened in a way that could block.
#pragma once

#include <cstdio>
#include <string>

namespace lv::host {

// Reads a whole regular file; false with a one-line reason when the path is not
// a regular file or cannot be read.
bool ReadRegularFile(const std::string& path, std::string* bytes, std::string* error);

// True when path names a regular file or nothing yet (a file to be made); false
// with a reason for a directory, FIFO, device or socket.
bool CheckOutputPath(const std::string& path, std::string* error);

// True when a file could be written at path, without making it: an existing
// file that may be written, or a folder that exists and may be written into;
// false with a reason naming the path. For outputs that would otherwise fail
// only once the run is under way.
bool CheckOutputCanBeMade(const std::string& path, std::string* error);

// The same as a file descriptor (blocking once open); -1 with a reason.
int OpenOutputFd(const std::string& path, std::string* error);

// Opens a regular file for writing, made or emptied; null with a reason when the
// path is something else or cannot be written.
std::FILE* OpenOutputFile(const std::string& path, std::string* error);

}  // namespace lv::host

// Pictures of the screen, as PNG files.
#pragma once

#include <string>

#include "host/host.h"

namespace lv::host {

// Writes the frame with its palette applied as an 8-bit RGB PNG; false with a reason.
bool WritePng(const Frame& frame, const std::string& path, std::string* error);

}  // namespace lv::host

// Files opened through OpenFile: small positive HFILE numbers for host file
// descriptors. Only regular files open; a number once closed is not handed out
// again until the numbers wrap, so a stale HFILE finds nothing.
#pragma once

#include "winapi.h"

namespace lv::platform {

// The length of an open file and where it stands; -1 for a number that is not open.
LONG FileLength(HFILE file);
LONG FilePosition(HFILE file);

// Closes every open file (at shutdown).
void CloseAllFiles();

}  // namespace lv::platform

// The offscreen backend's input script: one event per line, "MS EVENT ARGS".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace lv::host {

struct ScriptEvent {
    uint32_t ms = 0;           // milliseconds after the start of the run
    int line = 0;
    bool snapshot = false;     // take a picture of the screen instead of input
    bool repainted = false;    // the picture is of the windows painted afresh
    std::string path;          // the snapshot's file
    std::vector<InputEvent> input;
};

// Reads a script; false with "line N: reason" in error. Coordinates must lie on
// a screen of width x height.
bool ParseScript(const std::string& text, int width, int height, std::vector<ScriptEvent>* events,
                 std::string* error);

}  // namespace lv::host

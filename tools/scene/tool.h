// lumivar-scene: makes scene files and still images for the saver, tells what
// a file holds and whether the saver plays it, and records previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenetool {

// A picture as the tool handles it: colours, or indices into a colour table.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;      // 0x00RRGGBB, top row first (when !indexed)
    bool indexed = false;
    std::vector<uint8_t> index;     // top row first (when indexed)
    std::vector<uint32_t> colors;   // the colour table (when indexed), at most 256
};

// Reads a PNG (any colour type; transparency is laid over black) or a BMP (any
// format the platform's decoder reads). False with a one-line reason.
bool LoadPicture(const std::string& path, Picture* picture, std::string* error);

// Makes the picture indexed with at most maxColors colours: exact when it has
// no more, through the quantiser otherwise (dithered when asked).
bool ReducePicture(Picture* picture, int maxColors, bool dither, std::string* error);

// The packed DIB of an indexed picture: a 40-byte info header, the colour
// table (biClrUsed entries) and 8-bit rows, bottom row first.
std::string PackedDib8(const Picture& picture);

// The fields of a scene file's record as people name them.
struct SceneFields {
    int cx = 0, cy = 0;             // sprite size; 0: the picture's
    int dx = 2, dy = 2;             // step per move
    int x = 0, y = 0;               // start position of the centre
    long long interval = 0;         // ms between colour changes; 0: none
    int speed = 255;
    int rop = 0;                    // index into the raster operation table
    bool beep = false;
};

// The raster operation names, by index; and the index of a name (or number),
// -1 when it is none of them.
extern const char* const kRopNames[4];
int RopFromName(const std::string& name);

// Whole scene and still-image files, ready to be written.
std::string SceneFileBytes(const SceneFields& fields, const std::string& packedDib);
std::string StillFileBytes(const std::string& packedDib, uint32_t interval);

// Orders an indexed picture's colours for a still image whose palette cycles:
// the cycling colours in entries 1 to n - 2 (the range the saver rotates), the
// kept colours (at most two, 0x00RRGGBB) in entries 0 and n - 1.
bool ArrangeForCycling(Picture* picture, const std::vector<uint32_t>& keep, bool sortByBrightness,
                       std::string* error);

// What `show` finds in a file: printed as text or JSON.
struct ShowReport {
    std::string path;
    std::string kind;               // "scene", "still" or "unknown"
    bool plays = false;             // the saver shows the file (else the random scene)
    int check = 0;                  // the refusing check's number, 0 when taken
    std::string checkName;
    std::string reason;
    uint32_t offset = 0;
    std::vector<std::pair<std::string, std::string>> fields;  // name, value (as text)
    std::vector<std::string> warnings;
};
// Runs the saver's own loader over the file. The platform must be up.
ShowReport ShowFile(const std::string& path);
std::string ShowText(const ShowReport& report);
std::string ShowJson(const ShowReport& report);

// Brings the platform up offscreen in this process, for the saver's loaders;
// and back down.
bool StartOffscreenPlatform(std::string* error);
void StopOffscreenPlatform();

// The whole command line; the result is the exit code.
int RunTool(const std::vector<std::string>& args);

}  // namespace scenetool

// The one face that stands in for the period's dialog fonts: found through
// fontconfig (or pinned to a file), drawn by FreeType without anti-aliasing.
// FreeType and fontconfig are included by font/*.cpp only; the rest of the
// platform sees glyphs as 1-bit masks and metrics in pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv::platform::font {

// A rendered glyph: one byte per pixel, 1 where ink, top row first.
struct Glyph {
    int width = 0, height = 0;
    int left = 0;      // from the pen position to the mask's first column
    int top = 0;       // from the baseline up to the mask's first row
    int advance = 0;   // pen movement in pixels
    std::vector<uint8_t> mask;
};

// Metrics of the face at one pixel size, in pixels.
struct Metrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;           // ascent + descent
    int internalLeading = 0;  // height less the em size
    int externalLeading = 0;
    int aveCharWidth = 0;     // advance of 'x', as the period's fonts report it
    int maxCharWidth = 0;
};

// Checks that a file is a scalable font FreeType can open; false with the reason.
bool CheckFontFile(const std::string& path, std::string* why);
// Chooses the face: the pinned file when path is not empty, otherwise the
// sans-serif face fontconfig prefers. The face is found and opened at the first
// call that needs it, not here; cached glyphs are dropped when it changes.
void Configure(const std::string& pinnedPath);
// The file of the face in use ("" when none could be found).
const std::string& FacePath();
// Whether the face has been looked for since the last Configure: false until text is first measured or drawn.
bool FaceLookedFor();

// Metrics at an em size in pixels (1 to 255); all zero when there is no face.
const Metrics& MetricsAt(int emPixels);
// The glyph of a Windows-1252 character at an em size; a blank glyph when
// there is no face.
const Glyph& GlyphAt(int emPixels, uint8_t ansiChar);

// The Unicode code point of a Windows-1252 character.
uint32_t AnsiToUnicode(uint8_t c);

}  // namespace lv::platform::font

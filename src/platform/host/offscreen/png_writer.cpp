/*
 * Converts a frame to packed 8-bit RGB and passes it to libpng's simplified write interface. The
 * pixels are converted before the file is opened, so a frame that is refused here never touches
 * the path.
 */
#include "host/offscreen/png_writer.h"

#include "host/host_files.h"
#include "host/printable.h"

#include <png.h>

#include <cstdio>

#include <vector>

namespace lv::host {

bool WritePng(const Frame& frame, const std::string& path, std::string* error) {
    if (frame.width <= 0 || frame.height <= 0 || !frame.pixels) {
        *error = "no screen to take a picture of";
        return false;
    }
    std::vector<uint8_t> rgb(size_t(frame.width) * size_t(frame.height) * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < frame.height; ++y) {
        // The pitch, not the width, steps from row to row, so padding at a row's end stays out of
        // the picture.
        const uint8_t* row = frame.pixels + size_t(y) * frame.pitch;
        for (int x = 0; x < frame.width; ++x) {
            uint32_t c;
            if (frame.indexed) {
                c = frame.palette[row[x]];
            } else {
                const uint8_t* p = row + size_t(x) * 4;
                // Assembled low byte first whatever the machine's byte order: bytes 10 20 30 00
                // (hex) give 0x00302010, whose red is 0x30.
                c = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            }
            *out++ = uint8_t(c >> 16);
            *out++ = uint8_t(c >> 8);
            *out++ = uint8_t(c);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGB;
    std::FILE* f = OpenOutputFile(path, error);
    if (!f) return false;
    const bool written = png_image_write_to_stdio(&image, f, 0, rgb.data(), 0, nullptr) != 0;
    // Closing flushes buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        *error = "cannot write " + Printable(path) + (written ? "" : std::string(": ") + image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace lv::host

// The entry points shared by the fuzz targets and the test that replays the
// inputs they once crashed on. Each takes the bytes of a file, puts them in an
// in-memory file (a memfd, opened through /proc/self/fd by its host path) and
// runs the saver's reader on it with the platform up on the offscreen backend.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/dib.h"
#include "image/scenefile.h"
#include "palette/sprite.h"
#include "scene/scene.h"
#include "shell/shell.h"
#include "tool.h"
#include "winapi.h"

namespace lvfuzz {

// Screen used for painting: small, so that a run is quick, but smaller than
// many inputs so that painting cuts images at its edges.
constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;

// An in-memory file whose contents are replaced for every input.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("lumivar-fuzz", 0)) {
        if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() {
        if (fd_ >= 0) close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the contents; false when the file could not be written.
    bool Set(const uint8_t* data, size_t size) {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd_, data + done, size - done, off_t(done));
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    const char* Path() const { return path_.c_str(); }

private:
    int fd_;
    std::string path_;
};

inline MemoryFile& InputFile() {
    static MemoryFile file;
    return file;
}

// What became of an input, for the test that replays them.
struct Outcome {
    bool loaded = false;  // the reader accepted the file
};

// A bitmap file: read into a packed DIB, made into palettes (its own, or the
// one fitted to a direct-colour image), painted on the screen as the still
// image is and made into a screen-format bitmap, then freed.
inline int RunDibFileInput(const uint8_t* data, size_t size, Outcome* outcome = nullptr) {
    if (!InputFile().Set(data, size)) return 0;
    cxScreen = kScreenWidth;
    cyScreen = kScreenHeight;
    HGLOBAL hMem = ReadDibFileByName(InputFile().Path());
    if (outcome) outcome->loaded = hMem != 0;
    if (hMem == 0) return 0;
    HPALETTE hPal = CreatePaletteFromDib(hMem, PC_RESERVED);
    HPALETTE hHalftone = CreateHalftonePaletteFromDib(hMem);
    HDC hdc = GetDC(0);
    PaintDib(hdc, hMem, hPal ? hPal : hHalftone);
    ReleaseDC(0, hdc);
    if (hPal) DeleteObject(hPal);
    if (hHalftone) DeleteObject(hHalftone);
    HPALETTE hSpritePal = 0;
    HBITMAP hBitmap = CreateSpriteFromDib(hMem, &hSpritePal);
    if (hBitmap) DeleteObject(hBitmap);
    if (hSpritePal) DeleteObject(hSpritePal);
    GlobalFree(hMem);
    return 0;
}

// A scene file: loaded as the sprite and the scene record, then freed.
inline int RunSceneFileInput(const uint8_t* data, size_t size, Outcome* outcome = nullptr) {
    if (!InputFile().Set(data, size)) return 0;
    cxScreen = kScreenWidth;
    cyScreen = kScreenHeight;
    BOOL loaded = LoadSceneFile(0, InputFile().Path());
    if (outcome) outcome->loaded = loaded != FALSE;
    DeleteSpriteObjects();
    // What lumivar-scene's show prints from the same bytes, as a scene file
    // and as a still image.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* kind : {"scene", "still"}) {
        scenetool::ShowReport report;
        report.kind = kind;
        scenetool::DescribeBytes(bytes, &report);
        scenetool::ShowJson(report);
    }
    return 0;
}

// A picture as lumivar-scene reads it: its kind told from its first bytes, its
// header read for `show`, then read, turned upright, scaled to fit a small box
// and reduced to the colours a still image keeps.
inline int RunPictureInput(const uint8_t* data, size_t size, Outcome* outcome = nullptr) {
    if (!InputFile().Set(data, size)) return 0;
    scenetool::InputFile in;
    std::string error;
    if (in.Open(InputFile().Path(), &error)) {
        int width = 0, height = 0;
        scenetool::PictureSize(in, &width, &height);
    }
    scenetool::LoadOptions options;
    options.fitWidth = kScreenWidth;
    options.fitHeight = kScreenHeight;
    scenetool::Picture picture;
    bool loaded = scenetool::LoadPicture(InputFile().Path(), options, &picture, nullptr, &error) &&
                  scenetool::ReducePicture(&picture, 234, true, &error);
    if (loaded) scenetool::PackedDib8(picture);
    if (outcome) outcome->loaded = loaded;
    return 0;
}

}  // namespace lvfuzz

// Fuzzes the DIB decoder on its own (header, colour table and every row of the
// bits) and through SetDIBitsToDevice and CreateDIBitmap with the packed DIB in
// a memory block, with source and destination positions taken from the input:
// through the palette selected in the DC, and through the palette fitted to the
// DIB in the HALFTONE mode.
#include <cstring>

#include "fuzz_platform.h"
#include "gdi/dib_decode.h"

namespace {

namespace dib = lv::platform::dib;

struct NullSink : dib::RowSink {
    uint32_t sum = 0;
    int width = 0;
    void IndexedRow(int row, const uint8_t* indices) override {
        for (int i = 0; i < width; ++i) sum += indices[i] + uint32_t(row);
    }
    void DirectRow(int row, const uint32_t* rgb) override {
        for (int i = 0; i < width; ++i) sum += rgb[i] + uint32_t(row);
    }
};

void DecodeAlone(const uint8_t* data, size_t size) {
    dib::Format f;
    if (dib::ParseInfo(data, size, &f) != dib::Status::Ok) return;
    if (uint64_t(f.width) * uint64_t(f.height) > (uint64_t(1) << 24)) return;  // keep runs quick
    const uint8_t* bits = data + f.infoBytes;
    size_t bitsSize = size - f.infoBytes;
    int rows = f.height;
    if (!dib::IsRle(f)) rows = int(std::min<uint64_t>(uint64_t(f.height), f.stride ? bitsSize / f.stride : 0));
    NullSink sink;
    sink.width = f.width;
    dib::DecodeRows(f, bits, bitsSize, rows, 0, rows, 0, f.width, sink);
    sink.width = f.width / 2;
    if (sink.width > 0) dib::DecodeRows(f, bits, bitsSize, rows, rows / 3, rows, f.width / 4, sink.width, sink);
}

void DecodeThroughGdi(const uint8_t* data, size_t size) {
    if (size < 8) return;
    int16_t params[4];
    std::memcpy(params, data, sizeof params);
    data += 8;
    size -= 8;
    dib::Format f;
    if (dib::ParseInfo(data, size, &f) != dib::Status::Ok) return;
    if (uint64_t(f.width) * uint64_t(f.height) > (uint64_t(1) << 22)) return;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(size));
    if (!h) return;
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    std::memcpy(p, data, size);
    HDC dc = GetDC(nullptr);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
    const uint8_t* bits = p + f.infoBytes;
    SetDIBitsToDevice(dc, params[0], params[1], lvfuzz::kScreenWidth, lvfuzz::kScreenHeight, params[2], params[3],
                      0, UINT(f.height), bits, info, DIB_RGB_COLORS);
    SetDIBitsToDevice(dc, 0, 0, lvfuzz::kScreenWidth, lvfuzz::kScreenHeight, 0, f.height - lvfuzz::kScreenHeight,
                      0, UINT(f.height), bits, info, DIB_RGB_COLORS);
    if (HBITMAP bmp = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS)) DeleteObject(bmp);
    // Again through the palette fitted to the DIB, with direct colours diffused.
    if (HPALETTE pal = CreateDIBHalftonePalette(info, bits, DIB_RGB_COLORS)) {
        HPALETTE old = SelectPalette(dc, pal, FALSE);
        RealizePalette(dc);
        SetStretchBltMode(dc, HALFTONE);
        SetDIBitsToDevice(dc, params[0], params[1], lvfuzz::kScreenWidth, lvfuzz::kScreenHeight, params[2],
                          params[3], 0, UINT(f.height), bits, info, DIB_RGB_COLORS);
        if (HBITMAP bmp = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS))
            DeleteObject(bmp);
        SelectPalette(dc, old, FALSE);
        DeleteObject(pal);
    }
    ReleaseDC(nullptr, dc);
    GlobalUnlock(h);
    GlobalFree(h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvfuzz::StartFuzzPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeAlone(data, size);
    DecodeThroughGdi(data, size);
    return 0;
}

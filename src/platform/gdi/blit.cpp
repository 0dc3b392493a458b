// Block transfers with raster operations. The operations work on pixel values:
// on the 8-bit screen they combine palette indices, in true-colour mode the
// 24 colour bits of each pixel.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi_private.h"

namespace lv::platform {

using namespace gdi;

namespace {

enum class Op { Copy, Paint, And, Invert, Erase, NotCopy, NotErase, DstInvert, Black, White };

bool DecodeRop(DWORD rop, Op* op, bool* needsSource) {
    *needsSource = true;
    switch (rop) {
    case SRCCOPY: *op = Op::Copy; return true;
    case SRCPAINT: *op = Op::Paint; return true;
    case SRCAND: *op = Op::And; return true;
    case SRCINVERT: *op = Op::Invert; return true;
    case SRCERASE: *op = Op::Erase; return true;
    case NOTSRCCOPY: *op = Op::NotCopy; return true;
    case NOTSRCERASE: *op = Op::NotErase; return true;
    default: break;
    }
    *needsSource = false;
    switch (rop) {
    case DSTINVERT: *op = Op::DstInvert; return true;
    case BLACKNESS: *op = Op::Black; return true;
    case WHITENESS: *op = Op::White; return true;
    default: return false;
    }
}

// The row loops work on 16 bytes at a time (a vector the compiler keeps in one
// register on every target it builds for), whatever the optimisation level,
// then on the rest of the row in pieces of 8, 4, 2 and 1 bytes. Both pixel
// formats go through the same loops: an 8-bit pixel is one byte, a 32-bit
// pixel four, and the operations that could set the unused top byte of a
// 32-bit pixel (those with a NOT) clear it through a byte mask that repeats
// every four bytes. A 32-bit row is a multiple of 4 bytes, so every piece
// starts on a pixel and the mask's first bytes fit it.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

// One piece of N bytes at offset i: d = f(d, s, mask) in a value of type T.
template <class T, class F>
inline void Piece(uint8_t* d, const uint8_t* s, const Bytes16& mask, F f) {
    T a, b, m;
    std::memcpy(&a, d, sizeof(T));
    std::memcpy(&b, s, sizeof(T));
    std::memcpy(&m, &mask, sizeof(T));
    a = T(f(a, b, m));
    std::memcpy(d, &a, sizeof(T));
}

// `rows` rows of `bytes` bytes: d[i] = f(d[i], s[i], mask[i]). Source and
// destination do not overlap (BitBlt copies a shared surface's source first);
// s is d for the operations that read no source.
template <class F>
void Rows(uint8_t* d, size_t dPitch, const uint8_t* s, size_t sPitch, size_t bytes, int rows, Bytes16 mask) {
    const F f{};
    for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch) {
        size_t i = 0;
        for (; i + 32 <= bytes; i += 32) {
            Piece<Bytes16>(d + i, s + i, mask, f);
            Piece<Bytes16>(d + i + 16, s + i + 16, mask, f);
        }
        if (bytes - i >= 16) Piece<Bytes16>(d + i, s + i, mask, f), i += 16;
        if (bytes - i >= 8) Piece<uint64_t>(d + i, s + i, mask, f), i += 8;
        if (bytes - i >= 4) Piece<uint32_t>(d + i, s + i, mask, f), i += 4;
        if (bytes - i >= 2) Piece<uint16_t>(d + i, s + i, mask, f), i += 2;
        if (bytes - i >= 1) Piece<uint8_t>(d + i, s + i, mask, f);
    }
}

using RowsFn = void (*)(uint8_t* d, size_t dPitch, const uint8_t* s, size_t sPitch, size_t bytes, int rows,
                        Bytes16 mask);

template <class F>
constexpr RowsFn MakeRows(F) {
    return &Rows<F>;
}

// The loop of an operation; each operation works on vectors and on integers.
RowsFn RowsFunction(Op op) {
    switch (op) {
    case Op::Copy: return MakeRows([](auto, auto b, auto) { return b; });
    case Op::Paint: return MakeRows([](auto a, auto b, auto) { return a | b; });
    case Op::And: return MakeRows([](auto a, auto b, auto) { return a & b; });
    case Op::Invert: return MakeRows([](auto a, auto b, auto) { return a ^ b; });
    case Op::Erase: return MakeRows([](auto a, auto b, auto m) { return b & ~a & m; });
    case Op::NotCopy: return MakeRows([](auto, auto b, auto m) { return ~b & m; });
    case Op::NotErase: return MakeRows([](auto a, auto b, auto m) { return ~(a | b) & m; });
    case Op::DstInvert: return MakeRows([](auto a, auto, auto m) { return ~a & m; });
    case Op::Black: return MakeRows([](auto a, auto, auto) { return a ^ a; });
    case Op::White: return MakeRows([](auto, auto, auto m) { return m; });
    }
    return nullptr;
}

// The byte mask of a surface format: every byte of an 8-bit pixel, the colour
// bytes of a 32-bit one.
Bytes16 FormatMask(int bytesPerPixel) {
    Bytes16 m;
    for (int i = 0; i < 16; ++i) m[i] = (bytesPerPixel == 4 && i % 4 == 3) ? 0 : 0xFF;
    return m;
}

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    DcObject* dd = GetDc(dest);
    Op op;
    bool needsSource;
    if (!dd || !DecodeRop(rop, &op, &needsSource)) return FALSE;
    Surface* ds = TargetSurface(*dd);
    if (!ds) return FALSE;
    DcObject* sd = needsSource ? GetDc(src) : nullptr;
    Surface* ss = sd ? TargetSurface(*sd) : nullptr;
    if (needsSource && !ss) return FALSE;
    if (needsSource && ss->bytesPerPixel != ds->bytesPerPixel) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;

    // Destination in device pixels, cut by the source's extent here and by the destination's clip below.
    Rect d = ToDevice(*dd, x, y, int64_t(x) + width, int64_t(y) + height);
    Rect all = d;
    int sx0 = 0, sy0 = 0;  // source device position of the destination's corner d.left, d.top
    if (needsSource) {
        Rect s = ToDevice(*sd, xSrc, ySrc, int64_t(xSrc) + width, int64_t(ySrc) + height);
        // The source rectangle seen at the destination, cut by the source surface.
        Rect sv = Intersect(s, ss->Bounds());
        Rect svAtDest{sv.left - s.left + d.left, sv.top - s.top + d.top, sv.right - s.left + d.left,
                      sv.bottom - s.top + d.top};
        if (RectEmpty(sv)) return TRUE;
        all = Intersect(all, svAtDest);
        sx0 = s.left;
        sy0 = s.top;
    }
    if (RectEmpty(all)) return TRUE;

    const int bpp = ds->bytesPerPixel;
    const RowsFn rows = RowsFunction(op);
    const Bytes16 mask = FormatMask(bpp);
    // A screen-to-screen copy reads its whole source before any part is written,
    // since source and destination may overlap.
    std::vector<uint8_t> whole;
    const size_t wholePitch = size_t(all.right - all.left) * size_t(bpp);
    if (needsSource && ss == ds) {
        whole.resize(wholePitch * size_t(all.bottom - all.top));
        for (int dy = all.top; dy < all.bottom; ++dy)
            std::memcpy(whole.data() + wholePitch * size_t(dy - all.top),
                        ss->Row(sy0 + (dy - d.top)) + size_t(sx0 + (all.left - d.left)) * size_t(bpp), wholePitch);
    }
    ForEachClipped(*dd, all, [&](const Rect& c) {
        const size_t rowBytes = size_t(c.right - c.left) * size_t(bpp);
        const int h = c.bottom - c.top;
        uint8_t* d0 = ds->Row(c.top) + size_t(c.left) * size_t(bpp);
        if (!needsSource) {
            rows(d0, ds->pitch, d0, ds->pitch, rowBytes, h, mask);
        } else if (ss == ds) {
            const uint8_t* s0 = whole.data() + wholePitch * size_t(c.top - all.top) + size_t(c.left - all.left) * size_t(bpp);
            rows(d0, ds->pitch, s0, wholePitch, rowBytes, h, mask);
        } else {
            const uint8_t* s0 = ss->Row(sy0 + (c.top - d.top)) + size_t(sx0 + (c.left - d.left)) * size_t(bpp);
            rows(d0, ds->pitch, s0, ss->pitch, rowBytes, h, mask);
        }
        if (DrawsOnScreen(*dd)) P().display.MarkDirty(c);
    });
    return TRUE;
}

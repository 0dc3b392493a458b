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

template <class T>
void ApplyRow(Op op, T* d, const T* s, int n, T mask) {
    switch (op) {
    case Op::Copy: std::memmove(d, s, size_t(n) * sizeof(T)); break;
    case Op::Paint: for (int i = 0; i < n; ++i) d[i] = T(d[i] | s[i]); break;
    case Op::And: for (int i = 0; i < n; ++i) d[i] = T(d[i] & s[i]); break;
    case Op::Invert: for (int i = 0; i < n; ++i) d[i] = T(d[i] ^ s[i]); break;
    case Op::Erase: for (int i = 0; i < n; ++i) d[i] = T(s[i] & ~d[i] & mask); break;
    case Op::NotCopy: for (int i = 0; i < n; ++i) d[i] = T(~s[i] & mask); break;
    case Op::NotErase: for (int i = 0; i < n; ++i) d[i] = T(~(s[i] | d[i]) & mask); break;
    case Op::DstInvert: for (int i = 0; i < n; ++i) d[i] = T(~d[i] & mask); break;
    case Op::Black: for (int i = 0; i < n; ++i) d[i] = 0; break;
    case Op::White: for (int i = 0; i < n; ++i) d[i] = mask; break;
    }
}

void ApplyRowBytes(Op op, int bpp, uint8_t* d, const uint8_t* s, int n) {
    if (bpp == 1) {
        ApplyRow<uint8_t>(op, d, s, n, 0xFF);
        return;
    }
    // 32-bit pixels may sit at any byte offset only in theory; rows are 4-byte multiples.
    ApplyRow<uint32_t>(op, reinterpret_cast<uint32_t*>(d), reinterpret_cast<const uint32_t*>(s), n,
                       0x00FFFFFFu);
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

    // A screen-to-screen copy reads its whole source before any part is written.
    std::vector<uint8_t> whole;
    const int wholeBpp = ds->bytesPerPixel;
    if (needsSource && ss == ds) {
        const size_t wb = size_t(all.right - all.left) * size_t(wholeBpp);
        whole.resize(wb * size_t(all.bottom - all.top));
        for (int dy = all.top; dy < all.bottom; ++dy)
            std::memcpy(whole.data() + wb * size_t(dy - all.top),
                        ss->Row(sy0 + (dy - d.top)) + size_t(sx0 + (all.left - d.left)) * size_t(wholeBpp), wb);
    }
    ForEachClipped(*dd, all, [&](const Rect& c) {
        const int bpp = ds->bytesPerPixel;
        const int w = c.right - c.left;
        auto srcRow = [&](int dy) {
            return ss->Row(sy0 + (dy - d.top)) + size_t(sx0 + (c.left - d.left)) * size_t(bpp);
        };
        if (!needsSource) {
            for (int dy = c.top; dy < c.bottom; ++dy)
                ApplyRowBytes(op, bpp, ds->Row(dy) + size_t(c.left) * size_t(bpp), nullptr, w);
        } else if (ss == ds) {
            // Source and destination share a surface and may overlap: the rows come from the copy.
            const size_t wb = size_t(all.right - all.left) * size_t(bpp);
            for (int dy = c.top; dy < c.bottom; ++dy)
                ApplyRowBytes(op, bpp, ds->Row(dy) + size_t(c.left) * size_t(bpp),
                              whole.data() + wb * size_t(dy - all.top) + size_t(c.left - all.left) * size_t(bpp), w);
        } else {
            for (int dy = c.top; dy < c.bottom; ++dy)
                ApplyRowBytes(op, bpp, ds->Row(dy) + size_t(c.left) * size_t(bpp), srcRow(dy), w);
        }
        if (DrawsOnScreen(*dd)) P().display.MarkDirty(c);
    });
    return TRUE;
}

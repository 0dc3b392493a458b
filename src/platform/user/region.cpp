// Regions: areas of the screen as lists of disjoint rectangles. The window
// manager keeps visible and update areas this way; a handful of rectangles per
// window is the usual size, so plain lists serve.
#include "internal.h"

namespace lv::platform {

namespace {

// The parts of a that lie outside b (at most four rectangles).
void SubtractInto(const Rect& a, const Rect& b, std::vector<Rect>* out) {
    Rect i = lv::platform::Intersect(a, b);
    if (RectEmpty(i)) {
        out->push_back(a);
        return;
    }
    if (a.top < i.top) out->push_back(Rect{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out->push_back(Rect{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out->push_back(Rect{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out->push_back(Rect{i.right, i.top, a.right, i.bottom});
}

}  // namespace

Rect Region::Bounds() const {
    Rect b{};
    for (const Rect& r : rects) b = Union(b, r);
    return b;
}

bool Region::Contains(int x, int y) const {
    for (const Rect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

void Region::Add(const Rect& r) {
    if (RectEmpty(r)) return;
    // Only the parts of r not yet covered are added, so the list stays disjoint.
    std::vector<Rect> pieces{r};
    for (const Rect& have : rects) {
        std::vector<Rect> next;
        for (const Rect& p : pieces) SubtractInto(p, have, &next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& r) {
    for (const Rect& x : r.rects) Add(x);
}

void Region::Subtract(const Rect& r) {
    if (RectEmpty(r)) return;
    std::vector<Rect> next;
    for (const Rect& have : rects) SubtractInto(have, r, &next);
    rects.swap(next);
}

void Region::Subtract(const Region& r) {
    for (const Rect& x : r.rects) Subtract(x);
}

void Region::Intersect(const Rect& r) {
    std::vector<Rect> next;
    for (const Rect& have : rects) {
        Rect i = lv::platform::Intersect(have, r);
        if (!RectEmpty(i)) next.push_back(i);
    }
    rects.swap(next);
}

void Region::Intersect(const Region& r) {
    std::vector<Rect> next;
    for (const Rect& a : rects)
        for (const Rect& b : r.rects) {
            Rect i = lv::platform::Intersect(a, b);
            if (!RectEmpty(i)) next.push_back(i);
        }
    rects.swap(next);
}

void Region::Offset(int dx, int dy) {
    for (Rect& r : rects) r = Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace lv::platform

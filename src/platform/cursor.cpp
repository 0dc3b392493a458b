// The cursor: the stock shapes, the current cursor, the show counter and the
// pointer's position.
#include "internal.h"

namespace lv::platform {

namespace {

// Stock cursors are fixed values of the cursor kind; they are never freed.
constexpr uintptr_t StockCursor(unsigned index) { return (uintptr_t(HandleKind::Cursor) << 24) | (1u << 16) | index; }

struct StockEntry {
    WORD id;                  // the resource number LoadCursor is given
    host::CursorShape shape;
};
// Index + 1 is the handle's slot.
constexpr StockEntry kStock[] = {
    {32512, host::CursorShape::Arrow},    {32514, host::CursorShape::Wait},     {32513, host::CursorShape::IBeam},
    {32642, host::CursorShape::SizeNWSE}, {32643, host::CursorShape::SizeNESW}, {32644, host::CursorShape::SizeWE},
    {32645, host::CursorShape::SizeNS},   {32646, host::CursorShape::SizeAll},
};
constexpr unsigned kStockCount = sizeof(kStock) / sizeof(kStock[0]);

// The stock entry of a cursor handle value, or null when it is none.
const StockEntry* FindStock(uintptr_t value) {
    for (unsigned i = 0; i < kStockCount; ++i)
        if (value == StockCursor(i + 1)) return &kStock[i];
    return nullptr;
}

struct HostCursor {
    bool known = false;
    host::CursorShape shape = host::CursorShape::Arrow;
    bool visible = true;
};
HostCursor g_shown;

}  // namespace

void UpdateHostCursor() {
    PlatformState& p = P();
    if (!p.host) return;
    const uintptr_t current = HandleValue(p.cursor);
    const bool visible = current != 0 && p.cursorCount >= 0;
    const StockEntry* stock = FindStock(current);
    const host::CursorShape shape = stock ? stock->shape : host::CursorShape::Arrow;
    if (g_shown.known && g_shown.visible == visible && (!visible || g_shown.shape == shape)) return;
    g_shown = HostCursor{true, shape, visible};
    p.host->SetCursor(shape, visible);
}

void ResetCursor() { g_shown = HostCursor{}; }

}  // namespace lv::platform

using namespace lv::platform;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance) return nullptr;  // the program carries no cursor resources
    for (unsigned i = 0; i < kStockCount; ++i)
        if (name == MAKEINTRESOURCE(kStock[i].id)) return MakeHandle<HCURSOR>(StockCursor(i + 1));
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    PlatformState& p = P();
    HCURSOR old = p.cursor;
    const uintptr_t v = HandleValue(cursor);
    if (v != 0 && !FindStock(v)) return old;  // not a cursor
    p.cursor = cursor;
    UpdateHostCursor();
    return old;
}

int ShowCursor(BOOL show) {
    PlatformState& p = P();
    p.cursorCount += show ? 1 : -1;
    UpdateHostCursor();
    return p.cursorCount;
}

void GetCursorPos(LPPOINT point) {
    if (point) *point = P().cursorPos;
}

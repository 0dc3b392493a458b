// The cursor: the stock shapes, the current cursor, the show counter and the
// pointer's position.
#include "internal.h"

namespace lv::platform {

namespace {

struct StockEntry {
    WORD id;                  // the resource number LoadCursor is given
    host::CursorShape shape;
};
// The order matters: ResetCursor creates the handles in this order and LoadCursor finds them by
// the same index.
constexpr StockEntry kStock[] = {
    {32512, host::CursorShape::Arrow},    {32514, host::CursorShape::Wait},     {32513, host::CursorShape::IBeam},
    {32642, host::CursorShape::SizeNWSE}, {32643, host::CursorShape::SizeNESW}, {32644, host::CursorShape::SizeWE},
    {32645, host::CursorShape::SizeNS},   {32646, host::CursorShape::SizeAll},
};
constexpr unsigned kStockCount = sizeof(kStock) / sizeof(kStock[0]);

// What the host was last told, kept so that unchanged cursors are not sent again. While known is
// false the next update is sent regardless.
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
    const CursorObject* c = p.cursors.Get(HandleValue(p.cursor));
    // A null cursor hides the pointer just as a negative show counter does.
    const bool visible = c && p.cursorCount >= 0;
    const host::CursorShape shape = c ? c->shape : host::CursorShape::Arrow;
    // A new shape is not sent while the pointer is hidden. When it appears again the visible flag
    // differs, so the current shape goes out then.
    if (g_shown.known && g_shown.visible == visible && (!visible || g_shown.shape == shape)) return;
    g_shown = HostCursor{true, shape, visible};
    p.host->SetCursor(shape, visible);
}

void ResetCursor() {
    // The stock cursors live from start-up to shutdown.
    PlatformState& p = P();
    p.cursors.Clear();
    p.stockCursors.clear();
    for (const StockEntry& e : kStock)
        p.stockCursors.push_back(MakeHandle<HCURSOR>(p.cursors.Add(std::make_unique<CursorObject>(CursorObject{e.shape}))));
    // Makes the next UpdateHostCursor reach the host even if nothing seems to have changed.
    g_shown = HostCursor{};
}

}  // namespace lv::platform

using namespace lv::platform;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance) return nullptr;  // the program carries no cursor resources
    // The name is compared as a resource number held in a pointer, never as text. The size check
    // gives null for calls made before ResetCursor has filled the list.
    for (unsigned i = 0; i < kStockCount; ++i)
        if (name == MAKEINTRESOURCE(kStock[i].id)) return i < P().stockCursors.size() ? P().stockCursors[i] : nullptr;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    PlatformState& p = P();
    HCURSOR old = p.cursor;
    // Null is allowed and hides the pointer. An unknown handle leaves the current cursor in place.
    if (cursor && !p.cursors.Get(HandleValue(cursor))) return old;  // not a cursor
    p.cursor = cursor;
    UpdateHostCursor();
    return old;
}

int ShowCursor(BOOL show) {
    PlatformState& p = P();
    // Calls must balance: two hides from 0 give -2, and the pointer returns only after two shows.
    p.cursorCount += show ? 1 : -1;
    UpdateHostCursor();
    return p.cursorCount;
}

void GetCursorPos(LPPOINT point) {
    if (point) *point = P().cursorPos;
}

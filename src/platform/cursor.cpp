// The cursor: the stock shapes, the current cursor, the show counter and the
// pointer's position.
#include "internal.h"

namespace lv::platform {

namespace {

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
    const bool visible = c && p.cursorCount >= 0;
    const host::CursorShape shape = c ? c->shape : host::CursorShape::Arrow;
    if (g_shown.known && g_shown.visible == visible && (!visible || g_shown.shape == shape)) return;
    g_shown = HostCursor{true, shape, visible};
    p.host->SetCursor(shape, visible);
}

void ResetCursor() {
    // The stock cursors live from start-up to shutdown.
    PlatformState& p = P();
    p.cursors.Clear();
    p.arrowCursor = MakeHandle<HCURSOR>(p.cursors.Add(std::make_unique<CursorObject>(CursorObject{host::CursorShape::Arrow})));
    p.waitCursor = MakeHandle<HCURSOR>(p.cursors.Add(std::make_unique<CursorObject>(CursorObject{host::CursorShape::Wait})));
    g_shown = HostCursor{};
}

}  // namespace lv::platform

using namespace lv::platform;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance) return nullptr;  // the program carries no cursor resources
    if (name == IDC_ARROW) return P().arrowCursor;
    if (name == IDC_WAIT) return P().waitCursor;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    PlatformState& p = P();
    HCURSOR old = p.cursor;
    if (cursor && !p.cursors.Get(HandleValue(cursor))) return old;  // not a cursor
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

// The cursor: the stock shapes, the current cursor, the show counter and the
// pointer's position.
#include "internal.h"

namespace lv::platform {

namespace {

// Stock cursors are fixed values of the cursor kind; they are never freed.
constexpr uintptr_t kArrowCursor = (uintptr_t(HandleKind::Cursor) << 24) | (1u << 16) | 1;
constexpr uintptr_t kWaitCursor = (uintptr_t(HandleKind::Cursor) << 24) | (1u << 16) | 2;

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
    const host::CursorShape shape = current == kWaitCursor ? host::CursorShape::Wait : host::CursorShape::Arrow;
    if (g_shown.known && g_shown.visible == visible && (!visible || g_shown.shape == shape)) return;
    g_shown = HostCursor{true, shape, visible};
    p.host->SetCursor(shape, visible);
}

void ResetCursor() { g_shown = HostCursor{}; }

}  // namespace lv::platform

using namespace lv::platform;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance) return nullptr;  // the program carries no cursor resources
    if (name == IDC_ARROW) return MakeHandle<HCURSOR>(kArrowCursor);
    if (name == IDC_WAIT) return MakeHandle<HCURSOR>(kWaitCursor);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    PlatformState& p = P();
    HCURSOR old = p.cursor;
    const uintptr_t v = HandleValue(cursor);
    if (v != 0 && v != kArrowCursor && v != kWaitCursor) return old;  // not a cursor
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

// Icons: the system icons that LoadIcon(NULL, IDI_...) gives, and DrawIcon,
// which draws an icon's opaque pixels and leaves the rest as they were.
#include <array>
#include <memory>

#include "gdi/gdi_private.h"
#include "icon_art.h"
#include "system_icons.h"

namespace lv::platform {

namespace {

COLORREF ColorOf(char c) {
    switch (c) {
    case 'K': return RGB(0, 0, 0);
    case 'W': return RGB(255, 255, 255);
    case 'R': return RGB(255, 0, 0);
    case 'Y': return RGB(255, 255, 0);
    case 'B': return RGB(0, 0, 255);
    case 'N': return RGB(0, 0, 128);
    case 'G': return RGB(192, 192, 192);
    default: return 0xFFFFFFFFu;  // transparent
    }
}

std::unique_ptr<IconObject> MakeIcon(const char* const* rows) {
    auto icon = std::make_unique<IconObject>();
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            COLORREF c = ColorOf(rows[y][x]);
            if (c == 0xFFFFFFFFu) continue;
            IconObject::Layer* layer = nullptr;
            for (auto& l : icon->layers)
                if (l.color == c) layer = &l;
            if (!layer) {
                icon->layers.push_back(IconObject::Layer{c, {}});
                layer = &icon->layers.back();
            }
            layer->mask[size_t(y * kIconSize + x)] = 1;
        }
    return icon;
}

// The system icons never change, so they are made once and live as long as the program.
// They are made at start-up or at first use, and kept across restarts.
SystemIcons& Icons() {
    PlatformState& p = P();
    if (!p.icons) p.icons = std::make_unique<SystemIcons>();
    SystemIcons& icons = *p.icons;
    if (!icons.handles[0]) {
        const char* const* art[5] = {kStopIcon, kQuestionIcon, kExclamationIcon, kInformationIcon, kApplicationIcon};
        for (size_t i = 0; i < 5; ++i) icons.handles[i] = icons.table.Add(MakeIcon(art[i]));
    }
    return icons;
}

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Only the system icons exist: the module itself carries none.
    if (instance != nullptr || id >= 0x10000) return nullptr;
    // IDI_APPLICATION 32512, IDI_HAND 32513, IDI_QUESTION 32514,
    // IDI_EXCLAMATION 32515, IDI_ASTERISK 32516.
    const SystemIcons& icons = Icons();
    switch (id) {
    case 32512: return MakeHandle<HICON>(icons.handles[4]);
    case 32513: return MakeHandle<HICON>(icons.handles[0]);
    case 32514: return MakeHandle<HICON>(icons.handles[1]);
    case 32515: return MakeHandle<HICON>(icons.handles[2]);
    case 32516: return MakeHandle<HICON>(icons.handles[3]);
    default: return nullptr;
    }
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hicon) {
    const IconObject* icon = Icons().table.Get(HandleValue(hicon));
    DcObject* dc = GetDc(hdc);
    if (!icon || !dc) return FALSE;
    Surface* s = TargetSurface(*dc);
    if (!s) return FALSE;
    Rect at = ToDevice(*dc, x, y, x, y);
    static constexpr Rect kNoLimit{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    for (const auto& layer : icon->layers)
        DrawMask(*dc, *s, at.left, at.top, kIconSize, kIconSize, layer.mask.data(), kNoLimit,
                 ResolveColor(*dc, layer.color));
    return TRUE;
}

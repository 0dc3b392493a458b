// Modal dialogs: a dialog template read into controls placed in dialog units,
// WM_INITDIALOG and the first focus, and the dialog's own message loop, which
// runs inside the caller with the owner disabled until EndDialog.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "kernel/dialog_template.h"
#include "user/dialog_private.h"

namespace lv::platform {

namespace {

constexpr char kDialogClass[] = "Dialog";
// Sends that a dialog's own work may need one inside the other: its paint, a
// control's paint, the colours the control asks its dialog for, and more.
constexpr int kSendsForADialog = 32;

// The class every dialog window belongs to. Its procedure is DefDlgProc, which
// hands each message to the dialog procedure first; the pixels under a dialog
// are saved as it appears and put back as it goes.
void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = 30;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterSystemClass(&wc);  // FALSE once it is there: nothing to do
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Waits for the host while a modal loop has nothing to do: until the next timer
// (the caret's blink among them) or input, whichever comes first. It never runs
// the main loop's idle steps.
void WaitForSomething() {
    PlatformState& p = P();
    DWORD due = 0;
    if (NextTimerDue(&due))
        p.host->WaitUntil(due);
    else
        p.host->WaitForInput();
}

// The dialog's own loop: runs until EndDialog, the dialog's destruction or a quit
// message, which it leaves in the queue for the loops outside it.
void ModalLoop(HWND dialog, const std::shared_ptr<DialogData>& data) {
    PlatformState& p = P();
    ++p.modalDepth;
    while (IsWindow(dialog) && !data->ended && p.host) {
        MSG m;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            WaitForSomething();
            continue;
        }
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            if (!data->ended) {
                data->ended = true;
                data->result = IDCANCEL;
            }
            break;
        }
        if (!IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (IsWindow(dialog) && !data->ended) UpdateDefaultLook(dialog);
    }
    --p.modalDepth;
}

// The dialog's frame placed so that its client area lies where its layout puts it,
// moved onto the screen when it would stick out.
Rect PlaceDialog(const DialogLayout& layout, HWND owner, DWORD style) {
    Rect c = layout.client;
    if (!layout.screenRelative && owner && IsWindow(owner)) {
        const Rect oc = ClientScreenRect(owner);
        c = Rect{c.left + oc.left, c.top + oc.top, c.right + oc.left, c.bottom + oc.top};
    }
    const Rect in = FrameInsets(style);
    Rect r{c.left - in.left, c.top - in.top, c.right + in.right, c.bottom + in.bottom};
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const int dx = std::max(0, r.right - sw), dy = std::max(0, r.bottom - sh);
    r = Rect{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
    if (r.left < 0) r = Rect{0, r.top, r.right - r.left, r.bottom};
    if (r.top < 0) r = Rect{r.left, 0, r.right, r.bottom - r.top};
    return r;
}

// Creates the dialog window and its controls, hidden; null when a control
// cannot be made (its class is unknown, or it refused WM_CREATE).
HWND CreateDialogWindow(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc,
                        const std::shared_ptr<DialogData>& data) {
    RegisterDialogClass();
    const DWORD style = (layout.style & ~(WS_VISIBLE | WS_CHILD | WS_DISABLED)) | WS_POPUP;
    const Rect r = PlaceDialog(layout, owner, style);
    HWND dialog = CreateWindow(kDialogClass, layout.caption.c_str(), style, SHORT(r.left), SHORT(r.top),
                               SHORT(r.right - r.left), SHORT(r.bottom - r.top), owner, nullptr, instance, nullptr);
    WindowObject* w = GetWindowObject(dialog);
    if (!w) return nullptr;
    data->proc = proc;
    data->face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    w->dialog = data;
    SendMessage(dialog, WM_SETFONT, (WPARAM)layout.font, FALSE);

    for (const DialogItemLayout& item : layout.items) {
        HWND control = CreateWindow(item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                    SHORT(item.rect.left), SHORT(item.rect.top), SHORT(item.rect.right - item.rect.left),
                                    SHORT(item.rect.bottom - item.rect.top), dialog, (HMENU)item.id, instance, nullptr);
        if (!control || !IsWindow(dialog)) {
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessage(control, WM_SETFONT, (WPARAM)layout.font, FALSE);
        // The template's default push button is the dialog's default.
        if (!data->shownDefault && IsWindow(control) && (DialogCode(control) & DLGC_DEFPUSHBUTTON)) {
            data->defId = item.id;
            data->shownDefault = control;
        }
        // An icon control may name an icon of the module in its text.
        if (SameName(item.className, "Static") && (item.style & 0x0F) == SS_ICON && !item.text.empty())
            if (HICON icon = LoadIcon(instance, item.text.c_str())) SendMessage(control, STM_SETICON, (WPARAM)icon, 0);
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

// Reads a template into a layout in pixels: dialog units are a quarter of the
// font's average character width across and an eighth of its height down.
bool SpecFromTemplate(const DialogTemplate& t, DialogLayout* layout, bool* ownsFont) {
    *ownsFont = false;
    layout->style = t.style;
    layout->caption = t.caption;
    layout->screenRelative = (t.style & DS_ABSALIGN) != 0;
    if ((t.style & DS_SETFONT) && t.pointSize > 0) {
        // Points at 96 pixels per inch, rounded to the nearest pixel; a template
        // asking for a size no screen could show gets the largest the fonts draw.
        const int em = std::clamp((int(t.pointSize) * 96 + 36) / 72, 1, 255);
        layout->font = CreateFont(-em, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                                t.faceName.c_str());
        *ownsFont = layout->font != nullptr;
    }
    if (!layout->font) layout->font = HFONT(GetStockObject(SYSTEM_FONT));
    int bx = 0, by = 0;
    if (!FontBaseUnits(layout->font, &bx, &by) || bx <= 0 || by <= 0) return false;
    auto h = [bx](int v) { return v * bx / 4; };
    auto v = [by](int u) { return u * by / 8; };
    layout->client = Rect{h(t.x), v(t.y), h(t.x) + h(t.cx), v(t.y) + v(t.cy)};
    for (const DialogItemTemplate& it : t.items) {
        DialogItemLayout item;
        item.className = it.className;
        item.text = it.text.number ? "#" + std::to_string(it.text.number) : it.text.text;
        item.style = it.style;
        item.id = it.id;
        item.rect = Rect{h(it.x), v(it.y), h(it.x) + h(it.cx), v(it.y) + v(it.cy)};
        layout->items.push_back(std::move(item));
    }
    return true;
}

}  // namespace

DialogData* DialogOf(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    return w ? w->dialog.get() : nullptr;
}

bool CanTakeFocus(HWND control) {
    WindowObject* w = GetWindowObject(control);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

int RunDialog(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param) {
    if (!P().host || (owner && !IsWindow(owner))) return -1;
    // Each modal loop runs inside a send of the loop outside it. So deep inside,
    // the dialog's own messages (its paint first) would be refused, and its loop
    // would take the same paint for ever: it cannot be made, as when it fails.
    if (SendDepth() > kMaxSendDepth - kSendsForADialog) return -1;
    auto data = std::make_shared<DialogData>();
    HWND dialog = CreateDialogWindow(instance, layout, owner, proc, data);
    auto cleanUp = [&data] {
        if (data->face) DeleteObject(data->face);
        data->face = nullptr;
    };
    if (!dialog) {
        cleanUp();
        return -1;
    }
    data->modal = true;

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT setFocus = SendMessage(dialog, WM_INITDIALOG, (WPARAM)first, param);
    if (setFocus && IsWindow(dialog) && !data->ended) {
        // The first control the keyboard can reach gets the focus.
        HWND target = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (target && CanTakeFocus(target)) FocusDialogControl(dialog, target, true);
    }

    HWND topOwner = IsWindow(dialog) ? GetWindow(dialog, GW_OWNER) : nullptr;
    bool ownerDisabled = false;
    if (IsWindow(dialog) && !data->ended) {
        if (topOwner && IsWindowEnabled(topOwner)) {
            EnableWindow(topOwner, FALSE);
            ownerDisabled = true;
        }
        ShowWindow(dialog, SW_SHOW);
        if (IsWindow(dialog)) UpdateDefaultLook(dialog);
        ModalLoop(dialog, data);
    }
    // The owner is enabled before the dialog goes, so that the activation passes back to it.
    if (ownerDisabled && IsWindow(topOwner)) EnableWindow(topOwner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    cleanUp();
    return data->ended ? data->result : -1;
}

}  // namespace lv::platform

using namespace lv::platform;

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }

void FreeProcInstance(FARPROC) {}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    HRSRC found = FindResource(instance, templateName, RT_DIALOG);
    if (!found) return -1;
    HGLOBAL loaded = LoadResource(instance, found);
    const void* bytes = LockResource(loaded);
    const DWORD size = SizeofResource(instance, found);
    const int result = bytes ? DialogBoxIndirectParam(instance, bytes, size, owner, proc, param) : -1;
    FreeResource(loaded);
    return result;
}

int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, DWORD templateSize, HWND owner,
                           DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    if (!ParseDialogTemplate(static_cast<const uint8_t*>(dialogTemplate), templateSize, &t)) return -1;
    DialogLayout layout;
    bool ownsFont = false;
    int result = -1;
    if (SpecFromTemplate(t, &layout, &ownsFont)) result = RunDialog(instance, layout, owner, proc, param);
    if (ownsFont) DeleteObject(layout.font);
    return result;
}

void EndDialog(HWND dialog, int result) {
    // The dialog's loop ends after the message being handled; the dialog goes then.
    DialogData* d = DialogOf(dialog);
    if (!d) return;
    d->ended = true;
    d->result = result;
}

// What the parts of the platform share among themselves. Nothing here is seen by
// the saver, which knows only winapi.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "handles.h"
#include "host/host.h"
#include "winapi.h"

namespace lv::platform {

using host::Rect;

inline bool RectEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
Rect Intersect(const Rect& a, const Rect& b);
Rect Union(const Rect& a, const Rect& b);

// ---------------------------------------------------------------------------
// Pixels

// A block of pixels in the screen's format: 8-bit palette indices in palette
// mode, 32-bit 0x00RRGGBB in true-colour mode. Top row first.
struct Surface {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 1;
    size_t pitch = 0;
    std::vector<uint8_t> bits;

    void Allocate(int w, int h, int bpp);
    uint8_t* Row(int y) { return bits.data() + size_t(y) * pitch; }
    const uint8_t* Row(int y) const { return bits.data() + size_t(y) * pitch; }
    Rect Bounds() const { return Rect{0, 0, width, height}; }
};

// The emulated display: the screen surface, the hardware palette and what
// changed since the last presentation.
struct Display {
    Surface screen;
    bool truecolor = false;
    std::array<uint32_t, 256> hardware{};   // 0x00RRGGBB per hardware entry
    std::array<bool, 256> inUse{};           // static colours and entries given out
    HPALETTE foreground = nullptr;           // the palette realised in the foreground
    bool paletteChanged = true;              // the whole screen must be converted again
    std::vector<Rect> dirty;                 // changed since the last frame
    Rect dirtyBounds{};

    // Records that a rectangle of the screen changed.
    void MarkDirty(const Rect& r);
};

// ---------------------------------------------------------------------------
// GDI objects

struct BitmapObject {
    Surface surface;
    HDC selectedInto = nullptr;   // the memory DC holding it, if any
    bool pendingDelete = false;
};

struct BrushObject {
    COLORREF color = 0;
    bool hollow = false;
    bool stock = false;
};

struct PenObject {
    COLORREF color = 0;
    bool hollow = false;
    bool stock = false;
};

struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
    std::vector<uint8_t> map;     // logical entry -> hardware entry, after realisation
    bool stock = false;
    int selectedCount = 0;        // DCs that hold it
    bool pendingDelete = false;
};

struct FontObject {
    bool stock = false;
};

enum class DcKind : uint8_t { Window, Screen, Memory };

struct DcObject {
    DcKind kind = DcKind::Screen;
    HWND hwnd = nullptr;          // window DCs
    int originX = 0, originY = 0; // device origin of the window's client area on the screen
    Rect clip{};                  // in screen (window DC) or bitmap (memory DC) pixels
    HBITMAP bitmap = nullptr;     // memory DCs: the selected bitmap (a 1x1 stock one at first)
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
};

// ---------------------------------------------------------------------------
// Windows

struct ClassEntry {
    std::string name;
    WNDCLASS wc{};
};

struct WindowObject {
    const ClassEntry* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    Rect rect{};                  // screen coordinates
    HWND parent = nullptr;        // child windows
    HWND owner = nullptr;         // owned popups
    HINSTANCE instance = nullptr;
    std::string text;
    bool visible = false;
    bool enabled = true;
    bool destroyed = false;
    Rect update{};                // the invalid area, in screen coordinates
    bool erasePending = false;
    WORD id = 0;                  // child windows: the control id
};

// ---------------------------------------------------------------------------
// The platform's state

// A cursor shape the host can show.
struct CursorObject {
    host::CursorShape shape = host::CursorShape::Arrow;
};

// The program's module: what its instance handle names.
struct InstanceObject {
    std::string name;
};

struct PlatformState {
    std::unique_ptr<host::Backend> host;
    host::Settings settings;

    Display display;

    HandleTable<WindowObject> windows{HandleKind::Window};
    std::vector<HWND> zorder;               // top-level windows, topmost last
    std::deque<std::unique_ptr<ClassEntry>> classes;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND sysModal = nullptr;                // keeps the input grabbed while it lives

    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;

    HandleTable<DcObject> dcs{HandleKind::Dc};
    HandleTable<BitmapObject> bitmaps{HandleKind::Bitmap};
    HandleTable<BrushObject> brushes{HandleKind::Brush};
    HandleTable<PenObject> pens{HandleKind::Pen};
    HandleTable<PaletteObject> palettes{HandleKind::Palette};
    HandleTable<FontObject> fonts{HandleKind::Font};
    HandleTable<InstanceObject> instances{HandleKind::Instance};
    HandleTable<CursorObject> cursors{HandleKind::Cursor};
    HCURSOR arrowCursor = nullptr, waitCursor = nullptr;  // the stock cursors
    HINSTANCE instance = nullptr;           // the program's own, given to WinMain

    // Cursor
    POINT cursorPos{};
    HCURSOR cursor = nullptr;
    int cursorCount = 0;                    // ShowCursor counter; shown when >= 0
    bool shiftDown = false;                 // the Shift key, as the last key event had it

    std::string windowsDir;                 // where control.ini lives
};

PlatformState& P();

// ---------------------------------------------------------------------------
// Start-up and shutdown (runtime.cpp)

// Reads the LUMIVAR_ variables; false with a one-line message naming the bad one.
bool ReadSettings(host::Settings* settings, std::string* error);
// Brings the platform up on a backend; false with a message when the host cannot open.
bool Startup(const host::Settings& settings, std::unique_ptr<host::Backend> backend, std::string* error);
// Restores the host and frees everything; the platform can be started again.
void Shutdown();

// ---------------------------------------------------------------------------
// Services the parts offer each other

// GDI (gdi/*.cpp)
void InitGdi();                          // display surface, static colours, stock objects
void ShutdownGdi();
// Fills a rectangle of the screen (screen coordinates, clipped) with a brush.
void FillScreenRect(const Rect& r, HBRUSH brush);
// The screen-format value that draws a colour in a DC with the DC's palette.
uint32_t ResolveColor(const DcObject& dc, COLORREF color);
// Copies a rectangle of the screen out (to save the pixels under a popup) and back.
void SaveScreenBits(const Rect& r, Surface* out);
void RestoreScreenBits(const Rect& r, const Surface& saved);
// The frame of the current screen for presentation.
host::Frame CurrentFrame(bool withDirty);
// Forget the dirty list after a presentation.
void ClearDirty();

// Windows (window.cpp)
WindowObject* GetWindowObject(HWND hwnd);
// The part of the screen a window's drawing may touch (its rectangle cut by its parents').
Rect VisibleRect(HWND hwnd);
// The top-most visible window under a screen point (children included).
HWND WindowFromScreenPoint(int x, int y);
// Forgets every window and class without sending messages (shutdown).
void DestroyAllWindows();

// Messages (message.cpp)
// Turns pending host input into queued messages; ends the program on a quit request.
void PumpHostEvents();
// Presents a frame when the host wants one.
void PresentIfDue();

// Cursor (cursor.cpp)
// Tells the host how the cursor should look now, when that changed.
void UpdateHostCursor();
void ResetCursor();

// Runtime (runtime.cpp)
// Ends the program at once and cleanly: the host restored, the exit code given.
[[noreturn]] void QuitProgram(int exitCode);

}  // namespace lv::platform

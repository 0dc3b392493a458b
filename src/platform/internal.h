// What the parts of the platform share among themselves. Nothing here is seen by
// the saver, which knows only winapi.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gdi/entry_tiles.h"
#include "kernel/handles.h"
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

// Pixels saved from a rectangle of the screen (under a window of a
// CS_SAVEBITS class). A row of one value, such as the black screen under the
// saver's own full-screen window, is kept as that value alone.
struct SavedScreenBits {
    int width = 0, height = 0, bytesPerPixel = 1;
    Rect area{};                      // the part of the screen saved, in screen pixels
    std::vector<uint32_t> rowValue;   // per row of area: its one value, when it has one
    std::vector<size_t> rowStart;     // per row: where its pixels start in bytes, or kUniformRow
    std::vector<uint8_t> bytes;
    static constexpr size_t kUniformRow = ~size_t(0);
};

// The emulated display: the screen surface, the hardware palette and what
// changed since the last presentation.
struct Display {
    Surface screen;
    bool truecolor = false;
    std::array<uint32_t, 256> hardware{};   // 0x00RRGGBB per hardware entry
    std::array<bool, 256> inUse{};           // static colours and entries given out
    HPALETTE foreground = nullptr;           // the palette realised in the foreground
    bool paletteChanged = true;              // hardware entries changed since the last frame
    std::vector<Rect> dirty;                 // changed since the last frame
    Rect dirtyBounds{};
    // What the host was last given (gdi/display.cpp): whether it has had a
    // frame at all, the colours it shows, the entries each tile uses and the
    // rectangles of the frame being handed over.
    bool presented = false;
    std::array<uint32_t, 256> shownPalette{};
    EntryTiles entryTiles;
    std::vector<Rect> frameRects;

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
    LOGFONT logFont{};
    int emPixels = 11;            // em height the face is drawn at
    bool bold = false;            // drawn twice, one pixel apart
    bool stock = false;
};

enum class DcKind : uint8_t { Window, Screen, Memory };

struct DcObject {
    DcKind kind = DcKind::Screen;
    HWND hwnd = nullptr;          // window DCs
    int originX = 0, originY = 0; // device origin of the window's client area on the screen
    Rect clip{};                  // bounds of the clip, in screen (window DC) or bitmap (memory DC) pixels
    std::vector<Rect> clipRects;  // window DCs: the visible region, disjoint rectangles within clip
    bool clientArea = true;       // window DCs: the client area (else the whole window)
    bool paint = false;           // window DCs of BeginPaint: also cut by the paint's update region
    std::vector<Rect> paintRects; // that update region, relative to the DC's origin (the client area)
    uint32_t layout = 0;          // the window layout the clip was computed for
    HBITMAP bitmap = nullptr;     // memory DCs: the selected bitmap (a 1x1 stock one at first)
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;             // black
    COLORREF bkColor = 0x00FFFFFF;      // white
    int bkMode = 2;                     // OPAQUE
    int stretchMode = 1;                // BLACKONWHITE; HALFTONE diffuses direct colours
};

// ---------------------------------------------------------------------------
// Windows

// An area of the screen as disjoint rectangles.
struct Region {
    std::vector<Rect> rects;

    bool Empty() const { return rects.empty(); }
    Rect Bounds() const;
    bool Contains(int x, int y) const;
    void Add(const Rect& r);
    void Add(const Region& r);
    void Subtract(const Rect& r);
    void Subtract(const Region& r);
    void Intersect(const Rect& r);
    void Intersect(const Region& r);
    void Offset(int dx, int dy);
    void Clear() { rects.clear(); }
};

// The state a control class of the platform keeps for one of its windows.
struct ControlState {
    virtual ~ControlState() = default;
};
// What the dialog manager keeps for a dialog window (user/dialog_private.h).
struct DialogData;

struct ClassEntry {
    std::string name;
    WNDCLASS wc{};
    bool system = false;          // registered by the platform for every program
};

struct WindowObject {
    const ClassEntry* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    Rect rect{};                  // the window's frame, relative to the parent's client area (screen for top level)
    HWND parent = nullptr;        // child windows
    HWND owner = nullptr;         // owned popups
    std::vector<HWND> children;   // first on top, also the tab order
    HINSTANCE instance = nullptr;
    std::string text;
    bool destroying = false;      // WM_DESTROY is under way or sent
    bool ncActive = false;        // the caption shows as active
    Region update;                // the invalid part of the client area, in client coordinates
    bool erasePending = false;
    bool framePending = false;    // the frame needs drawing
    WORD id = 0;                  // child windows: the control id
    std::vector<uint8_t> extra;   // the class's cbWndExtra bytes
    HWND lastFocus = nullptr;     // top level: the focus it had when it lost the activation
    // The visible regions last computed, whole window [0] and client area [1],
    // with the layout generation they were computed for (0: never).
    struct VisibleCache {
        uint32_t layout = 0;
        Region region;
        Rect bounds{};
    };
    VisibleCache visible[2];
    std::unique_ptr<ControlState> control;  // platform controls: their state, freed with the window
    bool transparent = false;     // lies around siblings (a group box): hides none of them, takes no mouse input
    std::shared_ptr<DialogData> dialog;  // dialog windows: their procedure, font, default button, result
};

// A message waiting in the queue. Input from the host also says what becomes of
// it when, by the time it is taken out, its window no longer takes input
// (destroyed, disabled, or inside a disabled window).
enum class StaleInput : uint8_t {
    Deliver,  // posted by the program: delivered as it stands
    Reroute,  // a key: goes where the keyboard is now, else nowhere
    Drop,     // mouse input, or a character (it goes with its key): dropped
};
struct QueuedMessage : MSG {
    StaleInput stale = StaleInput::Deliver;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT interval = 0;
    DWORD due = 0;
    void (*proc)(HWND, UINT, UINT, DWORD) = nullptr;
};

// The pixels under a shown window of a CS_SAVEBITS class, kept to put back
// as it hides while nothing under them has changed.
struct SavedBits {
    HWND hwnd = nullptr;
    Rect rect{};                  // in screen pixels, within the screen
    SavedScreenBits pixels;
    Region valid;                 // the part still true to what lies under the window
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

// The open system menu (user/frame.cpp): one at a time.
struct SysMenuState {
    HWND menu = nullptr;
    HWND owner = nullptr;
    bool hot = false;                // its Close item is highlighted
    DWORD openedAt = 0;              // the tick count when it opened
};

// Parts of the state that stay private to their part (each has a header of
// its own, included where the state is made and freed).
class FileTable;          // kernel/file_table.h
struct MemoryHeaps;       // kernel/memory_heaps.h
struct FarPointerTable;   // user/farptr_table.h
namespace font {
struct FontModule;        // font/face.cpp: the face, private to the font module
struct FontModuleDeleter {
    void operator()(FontModule* module) const;
};
}  // namespace font
namespace gdi {
struct GdiState;          // gdi/gdi_private.h
class ColorMatcher;       // gdi/color_matcher.h
}  // namespace gdi
struct ModuleResources;   // kernel/module_resources.h
struct SystemIcons;       // user/system_icons.h

struct PlatformState {
    PlatformState();
    ~PlatformState();
    PlatformState(const PlatformState&) = delete;
    PlatformState& operator=(const PlatformState&) = delete;

    std::unique_ptr<host::Backend> host;
    host::Settings settings;
    // The font face, declared first of the parts so that it is freed last, after
    // the GDI objects that name it.
    std::unique_ptr<font::FontModule, font::FontModuleDeleter> fontModule;

    Display display;

    HandleTable<WindowObject> windows{HandleKind::Window};
    std::vector<HWND> zorder;               // top-level windows, topmost last
    HWND desktop = nullptr;                 // the bottom window, under every top-level window
    std::vector<SavedBits> savedBits;       // what lies under shown CS_SAVEBITS windows
    std::deque<std::unique_ptr<ClassEntry>> classes;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND sysModal = nullptr;                // keeps the input grabbed while it lives
    uint32_t layout = 1;                    // changes whenever windows move, show, hide or restack
    std::vector<Timer> timers;
    UINT nextTimerId = 1;
    int modalDepth = 0;                     // nested modal loops running inside the main one
    std::array<bool, 256> keyDown{};        // virtual keys held, as the input so far has them
    std::array<bool, 256> keyToggled{};
    // The last button press, for double-clicks.
    HWND lastClickWindow = nullptr;
    UINT lastClickMessage = 0;
    DWORD lastClickTime = 0;
    POINT lastClickPos{};
    // A caption drag moving a window: the window and the cursor's offset from its corner.
    HWND dragWindow = nullptr;
    POINT dragOffset{};
    SysMenuState sysMenu;

    std::deque<QueuedMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;

    HandleTable<DcObject> dcs{HandleKind::Dc};
    // DC objects released and kept for the next GetDC, so that a GetDC/ReleaseDC
    // pair costs no allocation.
    std::vector<std::unique_ptr<DcObject>> spareDcs;
    HandleTable<BitmapObject> bitmaps{HandleKind::Bitmap};
    HandleTable<BrushObject> brushes{HandleKind::Brush};
    HandleTable<PenObject> pens{HandleKind::Pen};
    HandleTable<PaletteObject> palettes{HandleKind::Palette};
    HandleTable<FontObject> fonts{HandleKind::Font};
    HandleTable<InstanceObject> instances{HandleKind::Instance};
    HandleTable<CursorObject> cursors{HandleKind::Cursor};
    std::vector<HCURSOR> stockCursors;      // the stock cursors, in the order LoadCursor knows them
    HINSTANCE instance = nullptr;           // the program's own, given to WinMain

    // Cursor
    POINT cursorPos{};
    HCURSOR cursor = nullptr;
    int cursorCount = 0;                    // ShowCursor counter; shown when >= 0
    bool shiftDown = false;                 // the Shift key, as the last key event had it
    bool ctrlDown = false;                  // the Ctrl key, likewise

    std::string windowsDir;                 // where control.ini lives

    // The help window (user/help.cpp): the one open, the window whose WinHelp
    // opened it, and what it shows.
    HWND helpWindow = nullptr;
    HWND helpOpener = nullptr;
    std::string helpFile;
    uint32_t helpContext = 0;
    int helpScroll = 0;

    // Kernel and message services, usable before start-up too: each is made
    // at start-up or at its first use, whichever comes first. Shutdown empties
    // them but keeps their counters, so that a handle, file number or token
    // from before a restart never names something of the next run.
    std::unique_ptr<MemoryHeaps> memory;
    std::unique_ptr<FileTable> files;
    std::unique_ptr<FarPointerTable> farPointers;
    // Made once and kept for the life of the program, restarts included: the
    // parsed module resources, the system icons, and the functions that
    // register the control classes of parts outside the window manager.
    std::unique_ptr<ModuleResources> resources;
    std::unique_ptr<SystemIcons> icons;
    std::vector<void (*)()> classRegistrars;
    // The GDI's own state (stock objects, palette generation) and the colour
    // matcher: emptied by ShutdownGdi, kept so the palette generation goes on
    // counting across restarts.
    std::unique_ptr<gdi::GdiState> gdi;
    std::unique_ptr<gdi::ColorMatcher> colorMatcher;
};

PlatformState& CreatePlatformState();
extern PlatformState* g_platformState;
// The platform's state (made at first use).
inline PlatformState& P() { return g_platformState ? *g_platformState : CreatePlatformState(); }

// ---------------------------------------------------------------------------
// Start-up and shutdown (start/runtime.cpp)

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
void SaveScreenBits(const Rect& r, SavedScreenBits* out);
void RestoreScreenBits(const Rect& r, const SavedScreenBits& saved);
// The frame of the current screen for presentation: with withDirty, what
// changed since the last frame (drawing, and the pixels whose palette entries
// took new colours), else the whole screen.
host::Frame CurrentFrame(bool withDirty);
// True when the screen changed since the last frame handed to the host.
bool ScreenChanged();
// Forget the dirty list after a presentation.
void ClearDirty();

// Text (gdi/fonts.cpp): a font's dialog base units, the average width of
// its letters and its height, in pixels; false for a handle that is no font.
bool FontBaseUnits(HFONT font, int* cx, int* cy);

// Windows (user/*.cpp)
WindowObject* GetWindowObject(HWND hwnd);
// The window's frame and client area in screen pixels.
Rect WindowScreenRect(HWND hwnd);
Rect ClientScreenRect(HWND hwnd);
// The part of the screen a window's drawing may touch: its client area (or whole
// frame) cut by its ancestors' client areas and the windows above it.
Region VisibleRegion(HWND hwnd, bool clientArea);
// The same, kept with the window until the layout changes: GetDC on an unchanged
// layout does no region arithmetic. Null when the window is gone.
const WindowObject::VisibleCache* CachedVisibleRegion(HWND hwnd, bool clientArea);
// Recomputes a window DC's origin and clip when the window layout has changed;
// false when the window is gone.
bool RefreshWindowDc(DcObject& dc);
// The deepest visible window under a screen point, with the hit-test code
// it gives for that point.
HWND WindowFromScreenPoint(int x, int y, int* hit = nullptr);
// Notes that windows moved, showed, hid or restacked: window DCs recompute their clip.
void LayoutChanged();
// Adds a screen area to a window's update region (frame and client area), to
// be painted when the queue is empty; with children, to every descendant's too
// (a window that does not clip its children draws over them).
void InvalidateScreenArea(HWND hwnd, const Region& area, bool erase, bool children);
// Invalidates a screen area that a window no longer covers on what shows there
// now: the parent with all its children, or for a top-level window the desktop
// and every top-level window, each on its visible part.
void ExposeScreenArea(HWND parent, const Region& area);
// Marks a window's frame for drawing.
void InvalidateFrame(HWND hwnd);
// Draws a window's pending frame now (WM_NCPAINT), the caret off meanwhile.
void PaintFrame(HWND hwnd);
// The window itself, or for a transparent window (a group box), which shows
// what lies under it, the nearest ancestor that is not transparent.
HWND OpaqueSelfOrAncestor(HWND hwnd);
// The window that has something to paint: the desktop first, then parents
// before children, lower windows first.
HWND NextWindowToPaint(HWND within);
// Paints every window afresh, from the desktop up, onto the screen filled with
// a colour no window paints, and gives that picture; the screen, the saved
// pixels and the caret are left as they were. Paints pending before are done
// first, as the queue would do them. *unpainted counts the pixels no window
// painted (they keep the colour underneath). For scripted runs that compare
// the screen with what the windows paint now.
void RepaintAfresh(Surface* out, long* unpainted);
// Makes the bottom window at start-up, covering the screen in the desktop's
// colour (configure mode) or black, and paints it.
void CreateDesktopWindow(bool configure);
// The first due timer's message, taken from the timer list; false when none is due.
bool TakeTimerMessage(HWND within, MSG* msg, bool remove);
// When the next timer falls due; false when there is no timer.
bool NextTimerDue(DWORD* due);
// The procedure a timer calls instead of posting to its window, if any.
TIMERPROC TimerProcOf(HWND hwnd, UINT id);
// Forgets every window and class without sending messages (shutdown).
void DestroyAllWindows();
// Registers the platform's own control classes, for every program (start-up).
void RegisterSystemClasses();
// Lets a part of the platform add a control class to those registered at start-up.
void AddSystemClassRegistrar(void (*registrar)());
// Registers a class as a system class.
BOOL RegisterSystemClass(const WNDCLASS* wc);
// Saves the screen under a top-level window of a CS_SAVEBITS class as it
// shows, when what lies under it is painted and nothing is above it.
void SaveBitsUnder(HWND hwnd);
// Puts the saved pixels that are still true back over an area (the window's
// visible region) as it hides, and forgets them; returns the part put back.
Region RestoreBitsUnder(HWND hwnd, const Region& area);
// Drops the saved pixels of one window, or of all (null).
void ForgetSavedBits(HWND hwnd = nullptr);
// Something under the windows above hwnd changed in a screen area (an
// invalidation, a drawing, a move): their saved pixels there are stale.
void SavedBitsChangedUnder(HWND hwnd, const Region& screenArea);
void SavedBitsChangedUnder(HWND hwnd, const Rect& screenArea);
// The z-order of top-level windows changed from before: saved pixels of a
// window that another window crossed over them are stale.
void SavedBitsRestacked(const std::vector<HWND>& before);
// The window under the cursor hears of a change under it as a mouse move.
void MouseMovedUnderWindow();
// The default handling of WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
LRESULT DefTextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Activation and focus (user/focus.cpp)
void ActivateWindow(HWND hwnd, UINT how);
void AppFocusLost();
void AppFocusGained();
// Draws a window's frame and caption within its visible region (user/frame.cpp);
// a pending frame paint stays pending.
void DrawFrame(HWND hwnd);
// The hit-test code of a screen point for a window's frame (WM_NCHITTEST).
int FrameHitTest(HWND hwnd, int x, int y);
// Opens the system menu of a top-level window with WS_SYSMENU (closes it when open).
void OpenSystemMenu(HWND hwnd);
// The open system menu, which takes the keys while open; null when none is.
HWND SystemMenuWindow();
// Registers the class of the system menu (start-up).
void RegisterFrameClasses();
// The frame's widths around the client area for a window style.
Rect FrameInsets(DWORD style);
// Fills the parts of a region that lie on the screen with a brush.
void FillScreenRegion(const Region& area, HBRUSH brush);

// Messages (user/queue.cpp, user/input.cpp)
// Turns pending host input into queued messages; ends the program on a quit request.
void PumpHostEvents();
// Turns one host input event into messages (or activation, or the end of the program).
void TranslateHostEvent(const host::InputEvent& e);
// Sends in progress, one inside the other. Past kMaxSendDepth a send is
// refused (it returns 0), so that a runaway chain of sends ends there rather
// than in a stack overflow.
constexpr int kMaxSendDepth = 256;
int SendDepth();
// Presents a frame when the host wants one.
void PresentIfDue();
// Queues an input message for a window, and what becomes of it should the
// window no longer take input when it is taken out.
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, StaleInput stale);
// Whether a window takes keyboard and mouse input: it exists, and neither it
// nor any window it lies in is disabled.
bool TakesInput(HWND hwnd);
// Input taken from the queue whose window no longer takes input: a key is
// given to the window that has the keyboard now, with the character it typed
// (next in the queue, if it is that); false when the message goes nowhere.
bool RedirectStaleInput(QueuedMessage* m, QueuedMessage* next);

// Cursor (user/cursor.cpp)
// Tells the host how the cursor should look now, when that changed.
void UpdateHostCursor();
void ResetCursor();

// Runtime (start/runtime.cpp)
// Ends the program at once and cleanly: the host restored, the exit code given.
[[noreturn]] void QuitProgram(int exitCode);

}  // namespace lv::platform

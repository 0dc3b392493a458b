// The Windows-style API that the saver is written against.
//
// Everything the saver calls for windows, messages, drawing, files, memory and
// settings comes through this header and nothing else. Widths follow the 16-bit
// system the saver was written for: UINT, WPARAM and BOOL are 16 bits, LPARAM and
// LRESULT 32 bits, screen coordinates in POINT and RECT are signed 16-bit.
// Handles are opaque values from the platform's typed handle tables: 0 is never
// valid, and a stale or wrong-typed handle is refused (the call fails) rather
// than used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---------------------------------------------------------------------------
// Basic types

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t SHORT;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef int16_t BOOL;
typedef uint16_t WPARAM;
typedef int32_t LRESULT;
typedef uint32_t COLORREF;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;
typedef int16_t HFILE;

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// Handles. Every handle is a 16-bit value from one handle space shared by all
// kinds, so that a handle travels in a WPARAM or in a word of an LPARAM as the
// messages carry them: (WPARAM)hIcon, (HWND)LOWORD(lParam). Each kind is a type of
// its own, so that a window cannot be passed where a DC is due; a cast converts
// between kinds and to and from words. Every handle converts to HANDLE, and the
// drawing objects to HGDIOBJ.
struct LvAnyHandle { static constexpr bool gdi = false; };
struct LvGdiHandle { static constexpr bool gdi = false; };

template <class Kind>
struct LvHandle {
    WORD value = 0;

    constexpr LvHandle() = default;
    constexpr LvHandle(decltype(nullptr)) {}
    constexpr explicit LvHandle(int v) : value(static_cast<WORD>(v)) {}
    template <class Other>
    constexpr explicit LvHandle(LvHandle<Other> other) : value(other.value) {}

    constexpr explicit operator WORD() const { return value; }
    constexpr explicit operator bool() const { return value != 0; }
    // The constraints leave out the conversion of HANDLE and HGDIOBJ to
    // themselves; clang still warns of it for those two kinds.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wclass-conversion"
#endif
    template <class K = Kind>
        requires(!std::is_same_v<K, LvAnyHandle>)
    constexpr operator LvHandle<LvAnyHandle>() const { return LvHandle<LvAnyHandle>(int(value)); }
    template <class K = Kind>
        requires(K::gdi)
    constexpr operator LvHandle<LvGdiHandle>() const { return LvHandle<LvGdiHandle>(int(value)); }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

    friend constexpr bool operator==(LvHandle a, LvHandle b) { return a.value == b.value; }
    friend constexpr bool operator<(LvHandle a, LvHandle b) { return a.value < b.value; }
};

#define LV_HANDLE_TYPE(name, isGdi)                       \
    struct name##__ {                                    \
        static constexpr bool gdi = isGdi;               \
    };                                                   \
    typedef LvHandle<name##__> name

LV_HANDLE_TYPE(HWND, false);
LV_HANDLE_TYPE(HDC, false);
LV_HANDLE_TYPE(HINSTANCE, false);
LV_HANDLE_TYPE(HMENU, false);
LV_HANDLE_TYPE(HCURSOR, false);
LV_HANDLE_TYPE(HICON, false);
LV_HANDLE_TYPE(HBITMAP, true);
LV_HANDLE_TYPE(HBRUSH, true);
LV_HANDLE_TYPE(HPEN, true);
LV_HANDLE_TYPE(HPALETTE, true);
LV_HANDLE_TYPE(HFONT, true);
#undef LV_HANDLE_TYPE

typedef LvHandle<LvAnyHandle> HANDLE;
typedef LvHandle<LvGdiHandle> HGDIOBJ;  // any of HBITMAP, HBRUSH, HPEN, HPALETTE, HFONT
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HINSTANCE HMODULE;

// A pointer that travels in an LPARAM travels as a 32-bit far-pointer token:
// (LPARAM)(LPSTR)buffer makes one, and (LPSTR)lParam turns it back into the
// pointer. A token stays valid while the SendMessage that carries it runs, and
// is refused (a null pointer) after. A null pointer is the token 0.
LONG LvFarPointerToken(const void* pointer);
void* LvFarPointerTarget(LONG token);

struct LPARAM {
    LONG value = 0;

    constexpr LPARAM() = default;
    constexpr LPARAM(LONG v) : value(v) {}
    template <class T>
    explicit LPARAM(T* pointer) : value(LvFarPointerToken(pointer)) {}

    constexpr operator LONG() const { return value; }
    template <class T>
    explicit operator T*() const { return static_cast<T*>(LvFarPointerTarget(value)); }

    LPARAM& operator|=(LONG v) { value |= v; return *this; }
    LPARAM& operator&=(LONG v) { value &= v; return *this; }
};
static_assert(sizeof(LPARAM) == 4);

#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000u | (DWORD)(WORD)(i)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

// Resource names given as small integers (cursors, icons).
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))

// ---------------------------------------------------------------------------
// Records. Layouts that the saver or a file depends on are checked below.

struct POINT {
    SHORT x;
    SHORT y;
};
typedef POINT* LPPOINT;

struct RECT {
    SHORT left;
    SHORT top;
    SHORT right;
    SHORT bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 22, "WINDOWPLACEMENT is the 22-byte 16-bit record");
static_assert(offsetof(WINDOWPLACEMENT, rcNormalPosition) == 14);

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// A procedure instance, as MakeProcInstance makes one; cast to the procedure's own type to call it.
typedef void (*FARPROC)(void);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// What CreateWindow hands the window in WM_CREATE's lParam (through a far-pointer token).
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    SHORT cy;
    SHORT cx;
    SHORT y;
    SHORT x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// A palette description: version 0x300, a count, then that many entries.
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
static_assert(offsetof(LOGPALETTE, palPalEntry) == 4);
// Bytes needed for a LOGPALETTE of n entries.
#define LOGPALETTE_SIZE(n) (offsetof(LOGPALETTE, palPalEntry) + sizeof(PALETTEENTRY) * (size_t)(n))

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is the 40-byte file record");
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

// The 14-byte file header is not naturally aligned; it is always read byte by
// byte from a buffer of this size.
#define BITMAPFILEHEADER_SIZE 14

struct BITMAP {
    SHORT bmType;
    SHORT bmWidth;
    SHORT bmHeight;
    SHORT bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    LPVOID bmBits;
};

#define OFS_MAXPATHNAME 128
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
};

// ---------------------------------------------------------------------------
// Constants

// Window class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000

// Window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

// Dialog style: the thick dialog frame
#define DS_MODALFRAME 0x80L

#define CW_USEDEFAULT ((SHORT)0x8000)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// GetSystemMetrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37

// GetWindowWord and GetWindowLong
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)

// Mouse message key states
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_USER 0x0400

// WM_ACTIVATE states
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SYSCOMMAND
#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140

// Hit-test codes of WM_NCHITTEST, also carried by WM_SETCURSOR
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTBORDER 18

// Virtual keys
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70

// Cursors and icons
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

// GetDeviceCaps
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define RC_BITBLT 0x0001
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200

// Raster operations
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

// Palette entry flags
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// DIBs
#define CBM_INIT 0x04L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define BI_ALPHABITFIELDS 6L

// Files
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_EXIST 0x4000

// Memory
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// ---------------------------------------------------------------------------
// The program's entry point, provided by the saver. The platform's start-up
// calls it with the command line less the program's name; its result is the
// process's exit code.

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// ---------------------------------------------------------------------------
// Window manager

BOOL RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, SHORT x, SHORT y, SHORT width,
                  SHORT height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int nCmdShow);
void UpdateWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND GetActiveWindow(void);
// Makes a window system-modal: keyboard and mouse stay with it and its dialogs,
// so that no other program can be reached past it (on a real screen, the
// program grabs the input; under a screen saver daemon, nothing is grabbed).
// Returns the window that was system-modal before; 0 releases it.
HWND SetSysModalWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
void GetWindowRect(HWND hwnd, LPRECT rect);
void GetClientRect(HWND hwnd, LPRECT rect);
void ClientToScreen(HWND hwnd, LPPOINT point);
void ScreenToClient(HWND hwnd, LPPOINT point);
void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void BringWindowToTop(HWND hwnd);
HWND SetActiveWindow(HWND hwnd);
HWND WindowFromPoint(POINT point);
int GetSystemMetrics(int index);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
HWND SetCapture(HWND hwnd);
void ReleaseCapture(void);
HWND GetCapture(void);
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);
// Bit 15 set: the key is down; bit 0: it is toggled.
SHORT GetKeyState(int vk);
void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
void ValidateRect(HWND hwnd, LPCRECT rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Message queue
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Cursor
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
void GetCursorPos(LPPOINT point);

// ---------------------------------------------------------------------------
// Graphics

HDC GetDC(HWND hwnd);  // hwnd 0: the whole screen
HDC GetWindowDC(HWND hwnd);  // the whole window, frame included
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int index);
int GetObject(HGDIOBJ obj, int size, LPVOID buffer);
int GetDeviceCaps(HDC hdc, int index);

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL LPtoDP(HDC hdc, LPPOINT points, int count);
HBRUSH CreateSolidBrush(COLORREF color);

HPALETTE CreatePalette(const LOGPALETTE* logPalette);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT first, UINT count, PALETTEENTRY* entries);
void AnimatePalette(HPALETTE palette, UINT first, UINT count, const PALETTEENTRY* entries);

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
// A palette for showing a DIB on the palette display: at most 236 colours
// (the free hardware entries), ordinary entries, fitted to the DIB's pixels:
// its own colours when it has no more, else a median-cut reduction of them.
// Null when the DIB cannot be read.
HPALETTE CreateDIBHalftonePalette(const BITMAPINFO* info, const void* bits, UINT usage);

// The stretch mode of a DC. In HALFTONE mode on the palette display, the
// pixels of a DIB in direct colour (16, 24 and 32 bits per pixel) that
// SetDIBitsToDevice and CreateDIBitmap map through the selected palette are
// error-diffused onto its entries instead of each taking the nearest one.
// SetStretchBltMode returns the previous mode, 0 for a bad DC or mode.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

// ---------------------------------------------------------------------------
// Kernel: time, memory, files, profile

DWORD GetTickCount(void);
// The calendar time in seconds since 1970, as the C runtime's time() gives it;
// it comes from the host backend, so the offscreen backend can fix it.
LONG GetCalendarTime(void);

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // 0 on success
DWORD GlobalSize(HGLOBAL mem);
HLOCAL LocalAlloc(UINT flags, UINT bytes);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
HLOCAL LocalFree(HLOCAL mem);  // 0 on success

HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT mode);
UINT _lread(HFILE file, LPVOID buffer, UINT count);
DWORD _hread(HFILE file, LPVOID buffer, DWORD count);
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size,
                            LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// ---------------------------------------------------------------------------
// The tone of the PC speaker: start a square tone of hz (below 19 Hz: ignored),
// stop it.
void StartTone(UINT hz);
void StopTone(void);
// ---------------------------------------------------------------------------
// Text, fonts and simple frames

struct SIZE {
    SHORT cx;
    SHORT cy;
};
typedef SIZE* LPSIZE;

#define LF_FACESIZE 32
struct LOGFONT {
    SHORT lfHeight;        // < 0: em height in pixels; > 0: cell height; 0: the default size
    SHORT lfWidth;
    SHORT lfEscapement;
    SHORT lfOrientation;
    SHORT lfWeight;        // FW_NORMAL, FW_BOLD ...
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 50, "LOGFONT is the 50-byte 16-bit record");
static_assert(offsetof(LOGFONT, lfFaceName) == 18);
typedef LOGFONT* LPLOGFONT;

struct TEXTMETRIC {
    SHORT tmHeight;
    SHORT tmAscent;
    SHORT tmDescent;
    SHORT tmInternalLeading;
    SHORT tmExternalLeading;
    SHORT tmAveCharWidth;
    SHORT tmMaxCharWidth;
    SHORT tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    SHORT tmOverhang;
    SHORT tmDigitizedAspectX;
    SHORT tmDigitizedAspectY;
};
static_assert(sizeof(TEXTMETRIC) == 32);
static_assert(offsetof(TEXTMETRIC, tmItalic) == 16);
typedef TEXTMETRIC* LPTEXTMETRIC;

// Font weights
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
// Character sets and pitch
#define ANSI_CHARSET 0
#define DEFAULT_PITCH 0
#define VARIABLE_PITCH 2
#define FF_SWISS 0x20
// Stock fonts (DEFAULT_GUI_FONT: the dialogs' 8-point sans serif)
#define ANSI_VAR_FONT 12
#define DEFAULT_GUI_FONT 17
// Background modes
#define TRANSPARENT 1
#define OPAQUE 2
// ExtTextOut
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// DrawText
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirect(const LOGFONT* logFont);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
// Draws text with an optional opaque or clipping rectangle (ETO_OPAQUE, ETO_CLIPPED).
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const SHORT* dx);
// Draws text formatted in a rectangle; count -1 for a zero-terminated string.
// Returns the height of the text drawn (or measured, with DT_CALCRECT).
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);  // width in the low word, height in the high
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC metrics);
// The dialog font's average character width (low word) and height (high word).
DWORD GetDialogBaseUnits(void);
int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
// Inverts a dotted one-pixel frame; drawing it twice leaves the pixels as they were.
void DrawFocusRect(HDC hdc, LPCRECT rect);
// 3-D borders in the grey scheme of the dialogs (white, light grey, grey, black).
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_ADJUST 0x2000
// Draws the borders edge asks for on the sides flags name; with BF_ADJUST the
// rectangle shrinks to what lies inside them, with BF_MIDDLE that is filled.
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);

// ---------------------------------------------------------------------------
// Resources of the module: found by type and name, loaded, locked. A name or
// type is a string (matched without regard to case, "#123" meaning the number)
// or a number made with MAKEINTRESOURCE.
struct HRSRC__ {
    static constexpr bool gdi = false;
};
typedef LvHandle<HRSRC__> HRSRC;

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);  // FALSE on success, as the period's call
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// Icons: LoadIcon with instance 0 gives the system icons (IDI_...), 32x32;
// DrawIcon draws one with its transparent pixels left as they were.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// ---------------------------------------------------------------------------
// Dialogs and controls

// Messages
#define WM_CTLCOLOR 0x0019
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_GETDLGCODE 0x0087
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B  // high word of DM_GETDEFID's result when there is a default

// WM_GETDLGCODE: what keys a control wants and what kind it is
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// WM_CTLCOLOR: the kind of control in the high word of lParam; the handler
// sets the DC's colours and returns the brush for the background
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// WM_COMMAND from a control: wParam the control's id, lParam
// MAKELPARAM(control window, notification code)
// Buttons
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
// Edit controls
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EM_GETPASSWORDCHAR (WM_USER + 34)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
// Static controls
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

// System colours (GetSysColor): the grey scheme of the dialogs
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
COLORREF GetSysColor(int index);

// MessageBox
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

// A procedure instance: the procedure itself, as the platform needs no thunk.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
// Runs the dialog of the module's template "name" modally, owned by owner (which
// is disabled meanwhile); returns the value given to EndDialog, or -1 when the
// dialog cannot be made.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// The same with lParam passed on in WM_INITDIALOG.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// The same from a dialog template in memory (the binary form of a resource).
int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, DWORD templateSize, HWND owner,
                           DLGPROC proc, LPARAM param);
void EndDialog(HWND dialog, int result);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Handles a message meant for a dialog's keyboard interface (Tab, Enter,
// Escape, Alt+letter ...); TRUE when it did, and the message is then done.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
// The default procedure of dialog windows, which a dialog procedure's FALSE leads to.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void MessageBeep(UINT type);

// The caret: one for the program, owned by the window that made it.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
void DestroyCaret(void);
void ShowCaret(HWND hwnd);
void HideCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(LPPOINT point);
void SetCaretBlinkTime(UINT milliseconds);
UINT GetCaretBlinkTime(void);

// Help: HELP_CONTEXT shows a topic of a help file in the help window,
// HELP_QUIT closes the help window that this window opened.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);

// ---------------------------------------------------------------------------
// List boxes, combo boxes, scroll bars and the Open dialog

// Scroll bars: WM_HSCROLL and WM_VSCROLL reach the parent with the code in
// wParam and MAKELPARAM(position, scroll bar) in lParam (the position only
// for SB_THUMBPOSITION and SB_THUMBTRACK).
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
// Which bar the scroll calls name: a window's own bars, or a SCROLLBAR control itself.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SBM_SETPOS (WM_USER + 0)
#define SBM_GETPOS (WM_USER + 1)
#define SBM_SETRANGE (WM_USER + 2)
#define SBM_GETRANGE (WM_USER + 3)
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
// With SB_CTL, hwnd is the SCROLLBAR control; the position is kept within the range.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // the position before
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);

// List boxes
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_DIR (WM_USER + 14)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMHEIGHT (WM_USER + 34)
#define LB_FINDSTRINGEXACT (WM_USER + 35)
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
// LB_DIR and CB_DIR: wParam the attributes, lParam the DOS file pattern.
// Files come as their names, directories as "[name]" (with "[..]" below a
// root), drives as "[-x-]".
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000

// Combo boxes
#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_DIR (WM_USER + 5)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_FINDSTRINGEXACT (WM_USER + 24)
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

#define VK_F4 0x73

// The Open dialog. lpstrFilter holds pairs of zero-terminated strings (a
// description, then its patterns separated by ';'), ended by an empty string;
// nFilterIndex counts the pairs from 1. On a confirmed choice lpstrFile holds
// the full DOS path, at most nMaxFile - 1 characters.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    UINT (*lpfnHook)(HWND, UINT, WPARAM, LPARAM);
    LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
// Runs the Open dialog; TRUE when the user confirmed a file (its full DOS path
// then in lpstrFile), FALSE on Cancel or when the record cannot be used.
BOOL GetOpenFileName(LPOPENFILENAME ofn);

#include "winstyles.h"

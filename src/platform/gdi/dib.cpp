// Device-independent bitmaps: not decoded yet, every call is refused.
#include "gdi_private.h"

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER*, DWORD, const void*, const BITMAPINFO*, UINT) { return nullptr; }
int SetDIBitsToDevice(HDC, int, int, int, int, int, int, UINT, UINT, const void*, const BITMAPINFO*, UINT) { return 0; }

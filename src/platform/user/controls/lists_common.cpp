// What the list controls share: registration, colours and fonts, the arrow
// and button faces they draw, the order of their items, and the reading of
// DOS directories for LB_DIR and CB_DIR.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "kernel/dospath.h"
#include "user/controls/lists.h"

namespace lv::platform {

namespace {

// Folds only the ASCII letters A to Z. Every other byte passes unchanged, so accented letters in a
// code page differ by case.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Lets a unique_ptr own the DIR, so the stream is closed however the function that opened it
// returns.
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

void RegisterListClasses() {
    RegisterScrollBarClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
}

// Asks the parent first, as it may set the text and background colours of hdc while it answers.
// The brush that comes back is the parent's or a stock object, so callers fill with it and do not
// delete it.
HBRUSH ListControlColors(HWND hwnd, HDC hdc, int type) {
    HWND parent = GetParent(hwnd);
    LRESULT answer = parent ? SendMessage(parent, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(WORD(hwnd), type)) : 0;
    // A handle fits in a word, so only the low word counts. An answer that is not in the brush
    // table falls through to the default colours.
    HBRUSH brush = HBRUSH(int(LOWORD(answer)));
    if (P().brushes.Get(HandleValue(brush))) return brush;
    // No brush from the parent: the list is white with black text, the scroll bar grey.
    const bool window = type != CTLCOLOR_SCROLLBAR;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_SCROLLBAR));
    return HBRUSH(GetStockObject(window ? WHITE_BRUSH : LTGRAY_BRUSH));
}

// A font that has been deleted since it was chosen is no longer in the table, and the stock font
// takes its place.
HFONT ListControlFont(HFONT chosen) {
    if (chosen && P().fonts.Get(HandleValue(chosen))) return chosen;
    return HFONT(GetStockObject(DEFAULT_GUI_FONT));
}

// Measures on a screen DC, so no window is needed. The old font goes back before the DC is
// released, and the result is at least 1, so dividing by it is possible.
int ListFontHeight(HFONT font) {
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, ListControlFont(font));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    return std::max<int>(tm.tmHeight, 1);
}

void NotifyWindow(HWND target, HWND control, WORD code) {
    // The target may have been destroyed since the control stored it.
    if (!target || !IsWindow(target)) return;
    SendMessage(target, WM_COMMAND, WPARAM(GetDlgCtrlID(control)), MAKELPARAM(WORD(control), code));
}

void FillColor(HDC hdc, const RECT& r, COLORREF color) {
    // An empty or inverted rectangle is dropped before a brush is made for it.
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

// Directions 0 to 3 point up, down, left and right. In a 16 by 16 box at the origin the depth is 4
// and the centre is 8,8: the up arrow has its tip at row 6 and its base at row 9, with rows 1, 3,
// 5 and 7 pixels long.
void DrawArrowGlyph(HDC hdc, const RECT& r, int direction, COLORREF color) {
    // A triangle of rows one pixel shorter at each end, up to four rows deep.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const bool vertical = direction < 2;
    const int span = vertical ? w : h;
    // A quarter of the shorter side, kept between 1 and 4, so even a tiny button gets a dot and a
    // large one no oversized arrow.
    const int depth = std::clamp(std::min(w, h) / 4, 1, 4);
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    (void)span;
    HBRUSH brush = CreateSolidBrush(color);
    for (int i = 0; i < depth; ++i) {
        // Row i from the tip: 2*i+1 pixels long.
        const int half = i;
        RECT line;
        switch (direction) {
        case 0: line = RECT{SHORT(cx - half), SHORT(cy - depth / 2 + i), SHORT(cx + half + 1), SHORT(cy - depth / 2 + i + 1)}; break;
        // The mirrored directions start at the far side and count back, so that row 0 is still the
        // tip.
        case 1: line = RECT{SHORT(cx - half), SHORT(cy + depth / 2 - i), SHORT(cx + half + 1), SHORT(cy + depth / 2 - i + 1)}; break;
        case 2: line = RECT{SHORT(cx - depth / 2 + i), SHORT(cy - half), SHORT(cx - depth / 2 + i + 1), SHORT(cy + half + 1)}; break;
        default: line = RECT{SHORT(cx + depth / 2 - i), SHORT(cy - half), SHORT(cx + depth / 2 - i + 1), SHORT(cy + half + 1)}; break;
        }
        FillRect(hdc, &line, brush);
    }
    DeleteObject(brush);
}

void DrawButtonFace(HDC hdc, const RECT& r, bool pressed) {
    RECT face = r;
    if (pressed) {
        // Pressed: a flat face inside a shadow line, as the period drew it.
        FillColor(hdc, face, GetSysColor(COLOR_BTNSHADOW));
        // One pixel of shadow stays visible on each side. A face two pixels wide or less leaves
        // this rectangle empty, and FillColor then draws nothing.
        RECT inner{SHORT(face.left + 1), SHORT(face.top + 1), SHORT(face.right - 1), SHORT(face.bottom - 1)};
        FillColor(hdc, inner, GetSysColor(COLOR_BTNFACE));
        return;
    }
    DrawEdge(hdc, &face, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// Returns -1, 0 or 1. When one string is the start of the other the shorter sorts first, so "ab"
// comes before "ABC".
int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        const unsigned char x = static_cast<unsigned char>(Fold(a[i]));
        const unsigned char y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// For "aab" against "*ab", the star first takes nothing, 'a' matches, then 'a' fails against 'b'.
// The star is given one character, matching resumes at the second 'a', and both strings end
// together. Only the last star needs remembering, since an earlier one taking more could not help.
bool MatchWildcard(std::string_view name, std::string_view pattern) {
    // Iterative glob with one backtrack point for the last '*'.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts by matching nothing. Its place and the name position are kept for a
            // retry.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Mismatch after a star: let it swallow one more character and try the rest of the
            // pattern again.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // "*.*" matches a name without a dot too, as on DOS.
    if (p + 2 == pattern.size() && pattern.substr(p) == ".*") return true;
    return p == pattern.size();
}

std::vector<char> DosDrives() {
    std::vector<char> drives;
    for (char d = 'a'; d <= 'z'; ++d) {
        std::string root;
        if (DriveRoot(d, &root)) drives.push_back(d);
    }
    return drives;
}

// Fills out with matching files, then "[..]", the folders and the drives, as the attributes ask.
// Within each group the names keep the order readdir gives, so sorting is left to the caller. On
// false, out is untouched.
bool ListDosDirectory(std::string_view pathPattern, UINT attributes, std::vector<std::string>* out) {
    // The directory is what comes before the last separator (or after a drive's colon).
    std::string_view dir, patterns = pathPattern;
    // "C:\DOCS\*.TXT;*.DOC" splits into "C:\DOCS\" and "*.TXT;*.DOC". The separator stays with the
    // directory, so "\*.TXT" still means the root.
    const size_t cut = pathPattern.find_last_of("\\/");
    if (cut != std::string_view::npos) {
        dir = pathPattern.substr(0, cut + 1);
        patterns = pathPattern.substr(cut + 1);
    } else if (pathPattern.size() >= 2 && pathPattern[1] == ':') {
        dir = pathPattern.substr(0, 2);
        patterns = pathPattern.substr(2);
    }
    if (patterns.empty()) patterns = "*.*";
    std::string dosDir(dir);
    // No directory means the current one, while a bare "C:" gets a backslash and so means the root
    // of that drive.
    if (dosDir.empty()) dosDir = ".";
    else if (dosDir.size() == 2 && dosDir[1] == ':') dosDir += '\\';
    std::string host;
    if (!ResolveDosPath(dosDir, &host)) return false;
    std::unique_ptr<DIR, DirCloser> d(opendir(host.c_str()));
    if (!d) return false;

    std::vector<std::string_view> wanted;
    // Splits at semicolons and skips empty pieces. At the last piece j is the full size, so i
    // passes it and the loop ends.
    for (size_t i = 0; i <= patterns.size();) {
        size_t j = patterns.find(';', i);
        if (j == std::string_view::npos) j = patterns.size();
        if (j > i) wanted.push_back(patterns.substr(i, j - i));
        i = j + 1;
    }
    const bool files = !(attributes & DDL_EXCLUSIVE);
    const bool dirs = (attributes & DDL_DIRECTORY) != 0;
    const bool hidden = (attributes & DDL_HIDDEN) != 0;
    const std::string prefix = host.back() == '/' ? host : host + '/';
    std::vector<std::string> names, folders;
    while (const dirent* e = readdir(d.get())) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        // Names starting with a dot are the host's hidden files.
        if (name[0] == '.' && !hidden) continue;
        bool isDir = e->d_type == DT_DIR;
        bool isFile = e->d_type == DT_REG;
        // Some file systems give no type, and a link must be followed to learn what it leads to. A
        // link whose target is gone fails stat and is left out.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            if (stat((prefix + e->d_name).c_str(), &st) != 0) continue;
            isDir = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        // Folders are listed whatever the patterns say; only files are matched against them.
        if (isDir && dirs) {
            folders.push_back("[" + std::string(name) + "]");
        } else if (isFile && files) {
            for (std::string_view w : wanted)
                if (MatchWildcard(name, w)) {
                    // Copied, because the next readdir may overwrite the entry. The break keeps a
                    // file that fits two patterns from being listed twice.
                    names.emplace_back(name);
                    break;
                }
        }
    }
    out->clear();
    // 27 is room for 26 drives and the "[..]" line.
    out->reserve(names.size() + folders.size() + 27);
    for (auto& n : names) out->push_back(std::move(n));
    if (dirs) {
        // Above a drive's root there is nowhere to go up to.
        std::string up;
        // At the root, going up resolves to the same host path. If the parent cannot be resolved,
        // "[..]" is still listed.
        const bool atRoot = ResolveDosPath(dosDir + "\\..", &up) && up == host;
        if (!atRoot) out->push_back("[..]");
        for (auto& f : folders) out->push_back(std::move(f));
    }
    if (attributes & DDL_DRIVES)
        for (char drive : DosDrives()) out->push_back(std::string("[-") + drive + "-]");
    return true;
}

}  // namespace lv::platform

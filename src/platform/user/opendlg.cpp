// The common Open dialog: GetOpenFileName. A File Name field above the list of
// files in the current DOS directory, that directory's name above the list of
// its subdirectories ("[..]" goes up), the filter descriptions in "List Files
// of Type", the drives (Z: and every mapped one) in "Drives", OK and Cancel.
// The dialog is a template made here in memory, run by the dialog manager.
//
// OK (or Enter) takes the File Name field: a pattern filters the file list by
// it, a directory is entered, a file's full DOS path is returned. A name that
// does not exist (with OFN_FILEMUSTEXIST), a directory that does not (with
// OFN_PATHMUSTEXIST), a path that would not fit lpstrFile and a name holding a
// line break are refused with a message box, and the dialog stays.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/dospath.h"
#include "user/controls/lists.h"

namespace lv::platform {

namespace {

// The control ids the period's dialog used.
constexpr WORD kNameEdit = 1152;
constexpr WORD kFileList = 1120;
constexpr WORD kDirList = 1121;
constexpr WORD kDirText = 1088;
constexpr WORD kTypeCombo = 1136;
constexpr WORD kDriveCombo = 1137;

// At most this many bytes of a filter list are read, whatever it holds.
constexpr size_t kMaxFilterBytes = 4096;

struct Filter {
    std::string description;
    std::string patterns;
};

struct OpenState {
    OPENFILENAME* ofn = nullptr;
    std::vector<Filter> filters;
    std::string dir;       // the current directory, "z:\\home\\user" ("z:\\" at a root)
    std::string patterns;  // what the file list shows, "*.lmv;*.bmp"
};

ControlTable<OpenState*> States() { return {}; }

OpenState* StateOf(HWND dialog) {
    OpenState** s = States().Get(dialog);
    return s ? *s : nullptr;
}

// ---------------------------------------------------------------------------
// The template

class TemplateWriter {
public:
    TemplateWriter(DWORD style, int cx, int cy, int count) {
        Dword(style);
        Dword(0);
        Word(uint16_t(count));
        for (int v : {0, 0, cx, cy}) Word(uint16_t(v));
        Word(0);
        Word(0);
        String("");
        Word(8);
        String("MS Sans Serif");
    }
    void Item(uint16_t atom, const char* text, WORD id, DWORD style, int x, int y, int cx, int cy) {
        while (bytes_.size() % 4) bytes_.push_back(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (int v : {x, y, cx, cy}) Word(uint16_t(v));
        Word(id);
        Word(0xFFFF);
        Word(atom);
        String(text);
        Word(0);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    void Word(uint16_t v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
    }
    void Dword(uint32_t v) {
        Word(uint16_t(v));
        Word(uint16_t(v >> 16));
    }
    void String(const char* s) {
        for (; *s; ++s) Word(uint8_t(*s));
        Word(0);
    }
    std::vector<uint8_t> bytes_;
};

constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;

std::vector<uint8_t> OpenTemplate() {
    TemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 264, 134, 12);
    t.Item(kStatic, "File &Name:", 0xFFFF, SS_LEFT, 6, 6, 76, 9);
    t.Item(kEdit, "", kNameEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12);
    t.Item(kListBox, "", kFileList, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 68);
    t.Item(kStatic, "&Directories:", 0xFFFF, SS_LEFT, 110, 6, 92, 9);
    t.Item(kStatic, "", kDirText, SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9);
    t.Item(kListBox, "", kDirList, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 110, 32, 92, 68);
    t.Item(kStatic, "List Files of &Type:", 0xFFFF, SS_LEFT, 6, 104, 90, 9);
    t.Item(kComboBox, "", kTypeCombo, WS_TABSTOP | CBS_DROPDOWNLIST, 6, 114, 90, 36);
    t.Item(kStatic, "Dri&ves:", 0xFFFF, SS_LEFT, 110, 104, 92, 9);
    t.Item(kComboBox, "", kDriveCombo, WS_TABSTOP | CBS_DROPDOWNLIST, 110, 114, 92, 68);
    t.Item(kButton, "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 208, 6, 50, 14);
    t.Item(kButton, "Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 208, 24, 50, 14);
    return t.Bytes();
}

// ---------------------------------------------------------------------------
// DOS paths

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Joins a directory and a name given relative to it, or absolute, into a full
// DOS path with "." and ".." worked out, never above the drive's root.
std::string FullPath(const std::string& dir, const std::string& name) {
    std::string drive, rest;
    if (name.size() >= 2 && name[1] == ':') {
        drive = std::string(1, Lower(name[0])) + ":";
        rest = name.substr(2);
    } else {
        drive = dir.substr(0, 2);
        rest = (!name.empty() && IsSep(name[0])) ? name : dir.substr(2) + "\\" + name;
    }
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSep(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !IsSep(rest[j])) ++j;
        std::string part = rest.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j;
    }
    std::string out = drive + "\\";
    for (size_t k = 0; k < parts.size(); ++k) out += (k ? "\\" : "") + parts[k];
    return out;
}

std::string ParentOf(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos || cut <= 2) return path.substr(0, 2) + "\\";
    return path.substr(0, cut);
}

std::string LastPart(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// What a DOS path names on the host: 'd' a directory, 'f' a file, 0 nothing.
char KindOf(const std::string& dosPath) {
    std::string host;
    struct stat st;
    if (!ResolveDosPath(dosPath, &host) || stat(host.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) return 'd';
    return S_ISREG(st.st_mode) ? 'f' : 0;
}

// The name a file has in its folder, matched without regard to case.
std::string RealName(const std::string& dosPath) {
    std::string hostDir;
    if (!ResolveDosPath(ParentOf(dosPath), &hostDir)) return LastPart(dosPath);
    return MatchComponent(hostDir, LastPart(dosPath));
}

// The directory the dialog starts in when none is given: the user's home as a
// path on drive Z:, else the root of Z:.
std::string DefaultDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        std::string dos = std::string("z:") + home;
        std::replace(dos.begin(), dos.end(), '/', '\\');
        dos = FullPath("z:\\", dos);
        if (KindOf(dos) == 'd') return dos;
    }
    return "z:\\";
}

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// ---------------------------------------------------------------------------
// The dialog

void Fill(HWND dialog) {
    OpenState* s = StateOf(dialog);
    if (!s) return;
    HWND files = GetDlgItem(dialog, kFileList), dirs = GetDlgItem(dialog, kDirList);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    SendMessage(dirs, LB_RESETCONTENT, 0, 0);
    const std::string base = s->dir.back() == '\\' ? s->dir : s->dir + "\\";
    SendMessage(files, LB_DIR, DDL_READWRITE, (LPARAM)(base + s->patterns).c_str());
    SendMessage(dirs, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, (LPARAM)(base + "*.*").c_str());
    // A folder that cannot be read lists nothing, but there is still the way out of it.
    if (s->dir.size() > 3 && SendMessage(dirs, LB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "[..]") == LB_ERR)
        SendMessage(dirs, LB_ADDSTRING, 0, (LPARAM) "[..]");
    std::string shown = s->dir;
    std::transform(shown.begin(), shown.end(), shown.begin(), Lower);
    SetDlgItemText(dialog, kDirText, shown.c_str());
    // The drive of the directory shows in Drives.
    char drive[3] = {Lower(s->dir[0]), ':', 0};
    SendDlgItemMessage(dialog, kDriveCombo, CB_SELECTSTRING, WPARAM(-1), (LPARAM)drive);
}

void ChangeDirectory(HWND dialog, const std::string& dir) {
    OpenState* s = StateOf(dialog);
    if (!s) return;
    s->dir = dir;
    Fill(dialog);
    // The field shows the pattern, selected, so that what is typed next replaces it.
    SetDlgItemText(dialog, kNameEdit, s->patterns.c_str());
    SendDlgItemMessage(dialog, kNameEdit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void Refuse(HWND dialog, const std::string& text) {
    OpenState* s = StateOf(dialog);
    const char* title = (s && s->ofn->lpstrTitle) ? s->ofn->lpstrTitle : "Open";
    MessageBox(dialog, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, kNameEdit));
}

// OK: acts on what the File Name field holds.
void Accept(HWND dialog) {
    OpenState* s = StateOf(dialog);
    if (!s) return;
    char buffer[260] = "";
    GetDlgItemText(dialog, kNameEdit, buffer, int(sizeof buffer));
    std::string typed(buffer);
    // Blanks around a name are not part of it, unless a file or folder has
    // them in its own name (one chosen from the list, say).
    std::string trimmed = typed;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
    if (trimmed.empty()) return;
    if (trimmed != typed && (HasWildcards(typed) || !KindOf(FullPath(s->dir, typed)))) typed = trimmed;

    if (HasWildcards(typed)) {
        // A pattern filters the files, in the directory it names if it names one.
        const size_t cut = typed.find_last_of("\\/:");
        if (cut != std::string::npos) {
            const std::string dir = FullPath(s->dir, typed.substr(0, cut + 1));
            if (KindOf(dir) != 'd') {
                Refuse(dialog, dir + "\nPath does not exist.\nPlease verify the correct path was given.");
                return;
            }
            s->dir = dir;
            typed = typed.substr(cut + 1);
        }
        s->patterns = typed;
        ChangeDirectory(dialog, s->dir);
        return;
    }

    const std::string full = FullPath(s->dir, typed);
    const char kind = KindOf(full);
    if (kind == 'd') {
        ChangeDirectory(dialog, full);
        return;
    }
    if (kind != 'f') {
        if (KindOf(ParentOf(full)) != 'd' && (s->ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) {
            Refuse(dialog, ParentOf(full) + "\nPath does not exist.\nPlease verify the correct path was given.");
            return;
        }
        if (s->ofn->Flags & OFN_FILEMUSTEXIST) {
            Refuse(dialog, LastPart(full) + "\nFile not found.\nPlease verify the correct filename was given.");
            return;
        }
    }
    const std::string chosen = kind == 'f' ? ParentOf(full) + (ParentOf(full).back() == '\\' ? "" : "\\") + RealName(full)
                                           : full;
    // The path goes into a settings file, one line to a value: a line break
    // in a name could not be stored there.
    if (chosen.find_first_of("\r\n") != std::string::npos) {
        Refuse(dialog, "This file's name holds a line break, which a settings file cannot hold.\n"
                       "Please rename the file, or choose another.");
        return;
    }
    if (chosen.size() + 1 > s->ofn->nMaxFile) {
        Refuse(dialog, chosen + "\nThe path is too long: at most " + std::to_string(s->ofn->nMaxFile - 1) +
                           " characters fit.\nPlease choose a file in a shorter path.");
        return;
    }
    std::memcpy(s->ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    EndDialog(dialog, TRUE);
}

// Enters the directory an entry of the directory list names ("[name]", "[..]").
void EnterListedDirectory(HWND dialog) {
    OpenState* s = StateOf(dialog);
    HWND dirs = GetDlgItem(dialog, kDirList);
    const int sel = int(SendMessage(dirs, LB_GETCURSEL, 0, 0));
    if (!s || sel < 0) return;
    const int len = int(SendMessage(dirs, LB_GETTEXTLEN, WPARAM(sel), 0));
    if (len < 3) return;
    std::string entry(size_t(len) + 1, '\0');
    SendMessage(dirs, LB_GETTEXT, WPARAM(sel), (LPARAM)entry.data());
    entry.resize(size_t(len));
    const std::string name = entry.substr(1, entry.size() - 2);
    ChangeDirectory(dialog, name == ".." ? ParentOf(s->dir) : FullPath(s->dir, name));
}

void SelectedText(HWND control, UINT getLen, UINT getText, int sel, std::string* out) {
    const int len = int(SendMessage(control, getLen, WPARAM(sel), 0));
    if (len < 0) return;
    std::string s(size_t(len) + 1, '\0');
    SendMessage(control, getText, WPARAM(sel), (LPARAM)s.data());
    s.resize(size_t(len));
    *out = s;
}

void Init(HWND dialog, OpenState* s) {
    *States().Make(dialog) = s;
    const OPENFILENAME* ofn = s->ofn;
    SetWindowText(dialog, ofn->lpstrTitle ? ofn->lpstrTitle : "Open");
    for (const Filter& f : s->filters) SendDlgItemMessage(dialog, kTypeCombo, CB_ADDSTRING, 0, (LPARAM)f.description.c_str());
    DWORD index = ofn->nFilterIndex;
    if (index < 1 || index > s->filters.size()) index = 1;
    if (!s->filters.empty()) {
        SendDlgItemMessage(dialog, kTypeCombo, CB_SETCURSEL, WPARAM(index - 1), 0);
        s->patterns = s->filters[index - 1].patterns;
    }
    for (char d : DosDrives()) {
        char name[3] = {d, ':', 0};
        SendDlgItemMessage(dialog, kDriveCombo, CB_ADDSTRING, 0, (LPARAM)name);
    }
    std::string dir = (ofn->lpstrInitialDir && ofn->lpstrInitialDir[0]) ? std::string(ofn->lpstrInitialDir) : "";
    if (!dir.empty()) dir = FullPath(dir.size() >= 2 && dir[1] == ':' ? dir.substr(0, 2) + "\\" : DefaultDirectory(), dir);
    if (dir.empty() || KindOf(dir) != 'd') dir = DefaultDirectory();
    s->dir = dir;
    Fill(dialog);
    // The initial name, read no further than nMaxFile bytes.
    std::string name;
    for (DWORD i = 0; i < ofn->nMaxFile && ofn->lpstrFile[i]; ++i) name += ofn->lpstrFile[i];
    SetDlgItemText(dialog, kNameEdit, name.empty() ? s->patterns.c_str() : name.c_str());
    SendDlgItemMessage(dialog, kNameEdit, EM_LIMITTEXT, 255, 0);
}

BOOL OpenDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: Init(dialog, static_cast<OpenState*>(LvFarPointerTarget(lParam))); return TRUE;
    case WM_DESTROY: States().Forget(dialog); return FALSE;
    case WM_COMMAND: {
        OpenState* s = StateOf(dialog);
        if (!s) return FALSE;
        const WORD code = HIWORD(lParam);
        switch (wParam) {
        case IDOK:
            if (GetFocus() == GetDlgItem(dialog, kDirList))
                EnterListedDirectory(dialog);
            else
                Accept(dialog);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, FALSE); return TRUE;
        case kFileList: {
            HWND files = GetDlgItem(dialog, kFileList);
            const int sel = int(SendMessage(files, LB_GETCURSEL, 0, 0));
            if (sel < 0 || (code != LBN_SELCHANGE && code != LBN_DBLCLK)) return TRUE;
            std::string name;
            SelectedText(files, LB_GETTEXTLEN, LB_GETTEXT, sel, &name);
            SetDlgItemText(dialog, kNameEdit, name.c_str());
            if (code == LBN_DBLCLK) Accept(dialog);
            return TRUE;
        }
        case kDirList:
            if (code == LBN_DBLCLK) EnterListedDirectory(dialog);
            return TRUE;
        case kTypeCombo:
            if (code == CBN_SELCHANGE) {
                const int sel = int(SendDlgItemMessage(dialog, kTypeCombo, CB_GETCURSEL, 0, 0));
                if (sel >= 0 && size_t(sel) < s->filters.size()) {
                    s->patterns = s->filters[size_t(sel)].patterns;
                    ChangeDirectory(dialog, s->dir);
                }
            }
            return TRUE;
        case kDriveCombo:
            if (code == CBN_SELCHANGE) {
                std::string drive;
                const int sel = int(SendDlgItemMessage(dialog, kDriveCombo, CB_GETCURSEL, 0, 0));
                SelectedText(GetDlgItem(dialog, kDriveCombo), CB_GETLBTEXTLEN, CB_GETLBTEXT, sel, &drive);
                if (drive.size() >= 2 && Lower(drive[0]) != Lower(s->dir[0])) ChangeDirectory(dialog, drive.substr(0, 2) + "\\");
            }
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

std::vector<Filter> ReadFilters(LPCSTR list) {
    std::vector<Filter> out;
    if (!list) return out;
    // Pairs of strings up to an empty one, within a bounded length.
    size_t at = 0;
    auto next = [&](std::string* s) {
        s->clear();
        while (at < kMaxFilterBytes && list[at]) *s += list[at++];
        if (at >= kMaxFilterBytes) return false;
        ++at;
        return !s->empty();
    };
    Filter f;
    while (next(&f.description) && next(&f.patterns)) out.push_back(f);
    return out;
}

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;

BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME) || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    OpenState state;
    state.ofn = ofn;
    state.filters = ReadFilters(ofn->lpstrFilter);
    state.patterns = "*.*";
    const std::vector<uint8_t> bytes = OpenTemplate();
    const int result = DialogBoxIndirectParam(HINSTANCE(int(GetWindowWord(ofn->hwndOwner, GWW_HINSTANCE))), bytes.data(),
                                              DWORD(bytes.size()), ofn->hwndOwner, OpenDlgProc, (LPARAM)&state);
    return result > 0 ? TRUE : FALSE;
}

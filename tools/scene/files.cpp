// Scene files and still images: writing them through the saver's own packers,
// and `show`, which reads them through the saver's own loaders.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "host/host.h"
#include "host/printable.h"
#include "image/dib.h"
#include "image/scenefile.h"
#include "palette/sprite.h"
#include "internal.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "tool.h"

namespace scenetool {

// The index is the raster mode number stored in a scene record, so the order here is part of the
// file format. RopFromName turns a name into this index and AddRecordFields turns the index back
// into a name.
const char* const kRopNames[4] = {"srccopy", "srcinvert", "srccopy-trail", "srcerase"};

// Accepts a mode by name in either case or as a single digit, and returns -1 for anything else.
// "SrcErase" is folded to "srcerase" and gives 3, "2" gives 2, and "12" gives -1 because only
// one-character numbers pass.
int RopFromName(const std::string& name) {
    std::string lower;
    // Only A to Z are folded, by arithmetic rather than tolower, so the result does not depend on
    // the locale.
    for (char c : name) lower.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    for (int i = 0; i < 4; ++i)
        if (lower == kRopNames[i]) return i;
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '3') return lower[0] - '0';
    return -1;
}

// Builds a whole scene file in memory: the packed record, then a bitmap file header, then the
// packed DIB. The fields are narrowed to 16 bits without a range check here, so the caller must
// pass values that fit a SHORT.
std::string SceneFileBytes(const SceneFields& f, const std::string& packedDib) {
    SCENEHEADER h;
    // Zeroing first gives the fields that are not set below, such as the rest of the window
    // placement, a fixed value, so equal inputs give equal bytes.
    std::memset(&h, 0, sizeof h);
    h.wMagic = SCENE_MAGIC;
    h.wp.length = sizeof(WINDOWPLACEMENT);
    h.cx = SHORT(f.cx);
    h.cy = SHORT(f.cy);
    h.dx = SHORT(f.dx);
    h.dy = SHORT(f.dy);
    h.x = SHORT(f.x);
    h.y = SHORT(f.y);
    // The product is taken in 64 bits and capped because the record holds a signed 16-bit count. A
    // 200x200 sprite has 40000 points and is stored as 32767; a 100x100 one is stored exactly, as
    // 10000.
    long long points = (long long)f.cx * f.cy;
    h.nPoints = SHORT(points > 0x7FFF ? 0x7FFF : points);
    h.dwInterval = DWORD(f.interval);
    h.nSpeed = SHORT(f.speed);
    h.nRop = SHORT(f.rop);
    h.bBeep = f.beep ? 1 : 0;
    // PackSceneHeader writes the fields into a byte array of the file's record size. Writing the
    // struct itself would let the compiler's padding and the host's layout into the file.
    BYTE record[SCENEFILE_RECORD_SIZE];
    PackSceneHeader(record, &h);
    // The bitmap's reserved words carry the same interval; the record's wins.
    return std::string(reinterpret_cast<char*>(record), sizeof record) + StillFileBytes(packedDib, h.dwInterval);
}

// Puts a bitmap file header in front of a packed DIB, that is, the info header, colour table and
// pixels in one block. SceneFileBytes uses the same bytes as the tail of a scene file, and passes
// the interval so that both headers agree.
std::string StillFileBytes(const std::string& packedDib, uint32_t interval) {
    BYTE header[BITMAPFILEHEADER_SIZE];
    PackDibFileHeader(header, reinterpret_cast<const BYTE*>(packedDib.data()), DWORD(packedDib.size()), interval);
    return std::string(reinterpret_cast<char*>(header), sizeof header) + packedDib;
}

namespace {

std::string g_windir;  // the private Windows directory of the in-process platform

// Little-endian reads from a byte string. None of the three checks bounds, so callers must test
// the size first. The uint8_t casts keep a byte of 0x80 or more from being sign-extended into the
// upper bits: bytes A0 86 give 0x86A0, or 34464.
uint32_t U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
// The same two bytes read as signed: FF FF gives -1 where U16 gives 65535. Record fields such as
// steps can be negative, so they go through this one.
int S16(const std::string& b, size_t at) { return int16_t(U16(b, at)); }

// Indexed by the IMGCHK_ code, so the entries must stay in the order of those codes. A code added
// without a name here would leave a null pointer at the end of the table.
const char* const kCheckNames[IMGCHK_COUNT] = {
    "ok",        "open",      "scene-short", "scene-magic", "file-short", "file-magic",
    "no-memory", "read",      "info-short",  "info-size",   "clr-used",   "table-size",
    "no-bits",   "width",     "height",      "rows",        "sprite",
};

// A refusal by the file's name, before the saver opens it.
constexpr int kCheckName = -1;

// The bitmap's own headers, read only where the file has the bytes and the
// bitmap signature is in place.
void AddBitmapFields(const std::string& b, size_t at, ShowReport* r) {
    // Fields are kept as ordered name and value pairs, so both ShowText and ShowJson print them in
    // the order they are added here.
    auto add = [&](const char* n, std::string v) { r->fields.emplace_back(n, std::move(v)); };
    // The 14 bytes of the bitmap file header must be present before any of them is read. The size
    // is tested first, so b[at] is never read past the end.
    if (b.size() < at + 14 || b[at] != 'B' || b[at + 1] != 'M') return;
    // The two reserved words are joined with the low word first: 34464 and 1 give 65536 + 34464 =
    // 100000.
    uint32_t interval = U16(b, at + 6) + 65536u * U16(b, at + 8);
    add("bitmap.interval", std::to_string(interval));
    add("bitmap.offbits", std::to_string(U32(b, at + 10)));
    size_t i = at + 14;
    if (b.size() < i + 40) return;
    add("bitmap.header_size", std::to_string(U32(b, i)));
    // Width and height are signed in a DIB, and a negative height marks rows stored from the top
    // down, so the cast keeps -480 from being shown as 4294966816.
    add("bitmap.width", std::to_string(int32_t(U32(b, i + 4))));
    add("bitmap.height", std::to_string(int32_t(U32(b, i + 8))));
    add("bitmap.bit_count", std::to_string(U16(b, i + 14)));
    add("bitmap.compression", std::to_string(U32(b, i + 16)));
    add("bitmap.clr_used", std::to_string(U32(b, i + 32)));
    // The palette the saver makes holds as many entries as the table counts.
    if (U32(b, i) >= 40 && U32(b, i + 32) <= 0xFFFF)
        add("palette_size", std::to_string(CountDibColors(reinterpret_cast<const BYTE*>(b.data()) + i)));
}

// Reads the record at its byte offsets in the file, which have to match what PackSceneHeader
// writes. A short file or one without the signature adds nothing, so a report may have no fields
// at all.
void AddRecordFields(const std::string& b, ShowReport* r) {
    auto add = [&](const char* n, std::string v) { r->fields.emplace_back(n, std::move(v)); };
    if (b.size() < SCENEFILE_RECORD_SIZE || b[0] != 'L' || b[1] != 'M') return;
    add("size", std::to_string(S16(b, 26)) + "x" + std::to_string(S16(b, 28)));
    add("steps", std::to_string(S16(b, 30)) + "," + std::to_string(S16(b, 32)));
    add("start", std::to_string(S16(b, 34)) + "," + std::to_string(S16(b, 36)));
    add("points", std::to_string(S16(b, 38)));
    add("interval", std::to_string(U32(b, 40)));
    add("speed", std::to_string(S16(b, 44)));
    int rop = S16(b, 46);
    // The range test comes before the table lookup because the mode is taken straight from the
    // file and could be any 16-bit value; one outside 0 to 3 is printed as its number.
    add("rop", rop >= 0 && rop <= 3 ? kRopNames[rop] : std::to_string(rop));
    add("beep", uint8_t(b[48]) ? "on" : "off");
    add("keep_placement", std::to_string(U16(b, 2)));
    if (S16(b, 44) < 0 || S16(b, 44) > 255)
        r->warnings.push_back("speed " + std::to_string(S16(b, 44)) + " is outside 0 to 255");
    if (rop < 0 || rop > 3)
        r->warnings.push_back("raster mode " + std::to_string(rop) + " is outside 0 to 3: drawn as srccopy-trail");
    if (S16(b, 26) <= 0 || S16(b, 28) <= 0) r->warnings.push_back("a sprite size of 0 or less draws nothing");
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A word as the shell takes it, quoted when it has to be.
std::string ShellWord(const std::string& word) {
    // An empty word starts out as not plain, since it must be printed as '' to survive as an
    // argument.
    bool plain = !word.empty();
    for (unsigned char c : word)
        if (!(std::isalnum(c) || std::strchr("._/-+=,:@%", c))) plain = false;
    if (plain) return word;
    std::string out = "'";
    // A single quote cannot appear inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The lumivar-scene command that turns a picture into a file the saver plays.
std::string MakeCommand(const std::string& picture, SaverKind kind) {
    std::string out = SuggestedName(picture, kind);
    if (out == picture) {
        // Never the picture's own name: that would replace the picture.
        std::string ext = kind == SaverKind::Scene ? ".lmv" : ".bmp";
        // Both extensions are four characters with the dot, so the suffix goes in just before
        // them: photo.bmp as a still image becomes photo-still.bmp.
        out = out.substr(0, out.size() - ext.size()) + (kind == SaverKind::Scene ? "-scene" : "-still") + ext;
    }
    return std::string("lumivar-scene ") + (kind == SaverKind::Scene ? "make " : "still ") +
           lv::host::Printable(ShellWord(out)) + " --image " + lv::host::Printable(ShellWord(picture));
}

const char* KindWord(SaverKind k) { return k == SaverKind::Scene ? "scene" : "still"; }

}  // namespace

// Gives the loaders a platform with no display, backed by a temporary Windows folder. It must
// succeed before ShowFile is used on a name the saver would load, and StopOffscreenPlatform undoes
// it. On failure the reason is in *error.
bool StartOffscreenPlatform(std::string* error) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/lumivar-scene-XXXXXX";
    if (!mkdtemp(dir)) {
        *error = "cannot make a temporary folder";
        return false;
    }
    g_windir = dir;
    // Set before Startup so that the platform can find the folder when it comes up.
    setenv("LUMIVAR_WINDIR", dir, 1);
    lv::host::Settings s;
    s.backend = "offscreen";
    s.screenSet = true;
    s.stepRate = 0;
    if (!lv::platform::Startup(s, lv::host::CreateOffscreenBackend(s), error)) {
        rmdir(dir);
        return false;
    }
    return true;
}

// The platform is shut down before its folder is removed. Clearing the name makes a second call
// skip the removal.
void StopOffscreenPlatform() {
    lv::platform::Shutdown();
    if (!g_windir.empty()) rmdir(g_windir.c_str());
    g_windir.clear();
}

// Adds the header fields that suit r->kind, which must be set already; the kinds "picture" and
// "unknown" add none. In a scene file the bitmap header follows the record, so it is looked for at
// that offset, and only when the scene signature is there.
void DescribeBytes(const std::string& bytes, ShowReport* r) {
    if (r->kind == "scene") {
        AddRecordFields(bytes, r);
        if (bytes.size() >= 2 && bytes[0] == 'L' && bytes[1] == 'M') AddBitmapFields(bytes, SCENEFILE_RECORD_SIZE, r);
    } else if (r->kind == "still") {
        AddBitmapFields(bytes, 0, r);
    }
}

// Reports what a file is and whether it plays. The content is sniffed from the first bytes, but
// the name alone picks the loader, so the two can disagree: a PNG named a.bmp goes to the still
// image loader, and the report then adds a note and a command to convert it.
ShowReport ShowFile(const std::string& path) {
    ShowReport r;
    r.path = path;
    InputFile in;
    std::string error;
    if (!in.Open(path, &error)) {
        r.kind = "unknown";
        r.check = IMGCHK_OPEN;
        r.checkName = kCheckNames[IMGCHK_OPEN];
        r.reason = error;
        return r;
    }
    const Format content = in.Kind();
    r.format = FormatName(content);

    // The file as `lumivar --image` hands it to the saver: its folder a drive
    // of its own, its name as given (a link is followed only when opened).
    std::error_code ec;
    // The error_code overload keeps a failure from throwing. Normalising is purely textual:
    // pics/../a.bmp under /home/x gives the folder /home/x and the name a.bmp.
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal();
    const std::string folder = absolute.parent_path().string();
    const std::string name = absolute.filename().string();
    std::string dos = DriveDosPath(name);
    const SaverKind byName = SaverKindOfPath(dos);

    if (byName == SaverKind::None) {
        // With no usable name the content decides the kind, so a scene file with a wrong extension
        // is still described as a scene.
        r.kind = content == Format::Scene ? "scene"
                 : content == Format::Bmp ? "still"
                 : content == Format::Unknown ? "unknown"
                                              : "picture";
        r.check = kCheckName;
        r.checkName = "name";
        // The drive prefix takes 3 of the characters kept. With room for 79, a name of 76
        // characters fits and one of 77 makes 80 and is refused, whatever its extension.
        if (dos.size() > PATH_BUFFER - 1) {
            r.reason = "the saver keeps only " + std::to_string(PATH_BUFFER - 1 - 3) +
                       " characters of the file's name and would lose its extension";
        } else {
            std::string ext = SaverExtensionOfPath(dos);
            r.reason = "the saver plays only .bmp still images and .lmv scene files, and takes everything after the "
                       "first dot of the name as the extension: " +
                       (ext.empty() ? std::string("this name has none") : "here \"" + lv::host::Printable(ext) + "\"");
        }
        // The content is already playable, so a new name is enough. Other known pictures have to
        // be converted and get one command for each kind of output instead.
        if (content == Format::Scene || content == Format::Bmp) {
            SaverKind want = content == Format::Scene ? SaverKind::Scene : SaverKind::Still;
            r.warnings.push_back("renamed " + lv::host::Printable(SuggestedName(path, want)) + ", the saver would load it as " +
                                 (want == SaverKind::Scene ? "a scene file" : "a still image"));
        } else if (content != Format::Unknown) {
            PictureSize(in, &r.width, &r.height);
            r.commands.push_back(MakeCommand(path, SaverKind::Still));
            r.commands.push_back(MakeCommand(path, SaverKind::Scene));
        }
        DescribeBytes(in.Prefix(), &r);
        return r;
    }

    r.kind = KindWord(byName);
    // The saver's own loaders decide, given the name as the saver reads it
    // from its setting: lower-cased.
    std::string lowered = dos;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // Has to be set before the load, because the path handed to the loader starts with Y: and this
    // names the host folder behind that drive.
    setenv("LUMIVAR_DRIVE_Y", folder.c_str(), 1);
    SCENEHEADER before;
    // Loading replaces the current scene header, so it is saved here and put back once the report
    // has what it needs.
    GetSceneHeader(&before);
    BOOL ok = FALSE;
    if (byName == SaverKind::Scene) {
        ok = LoadSceneFile(0, lowered.c_str());
        // The palette must be looked at before DeleteSpriteObjects, which releases what the load
        // made.
        if (ok && GetSpritePalette() == 0)
            r.warnings.push_back("the sprite is in direct colour: its own colours on a true-colour screen, a rendition "
                                 "in 236 colours on a 256-colour screen; they never change, whatever the interval");
        if (ok) DeleteSpriteObjects();
    } else {
        ok = LoadDibImage(lowered.c_str());
        if (ok && hDibPal == 0 && hDibHalftonePal != 0)
            r.warnings.push_back("the bitmap is in direct colour: its own colours on a true-colour screen, a rendition "
                                 "in 236 colours on a 256-colour screen; nothing cycles, whatever the interval");
        else if (ok && hDibPal == 0)
            r.warnings.push_back("the bitmap has no colour table: the saver shows a black screen");
        // The interval comes from the header the load has just filled in, so this has to run
        // before SetSceneHeader restores the old one.
        if (ok && hDibPal != 0 && GetSceneInterval() == 0) r.warnings.push_back("interval 0: the palette does not cycle");
        FreeDibImage();
    }
    DWORD offset = 0;
    WORD check = GetImageCheck(&offset);
    // A load that succeeded is reported as ok whatever code the last check left behind.
    if (ok) check = IMGCHK_OK;
    r.plays = ok != FALSE;
    r.check = check;
    // The bound keeps a code beyond the table from being used as an index.
    r.checkName = check < IMGCHK_COUNT ? kCheckNames[check] : "unknown";
    r.reason = ImageCheckText(check);
    r.offset = offset;
    SetSceneHeader(&before);

    if (content != Format::Scene && content != Format::Bmp && content != Format::Unknown) {
        r.warnings.push_back(std::string("the file is ") + FormatPhrase(content) + ", which the saver does not read");
        PictureSize(in, &r.width, &r.height);
        r.commands.push_back(MakeCommand(path, byName));
    }
    // The folder only matters for a file that would otherwise play, so the note is left out when
    // the load failed.
    if (r.plays) {
        std::string note = FolderNote(path, byName);
        if (!note.empty()) r.warnings.push_back(note);
    }
    DescribeBytes(in.Prefix(), &r);
    return r;
}

// Lays the report out for a terminal. Of the three "plays" forms, the one for a refused name has
// no check or byte offset, since no loader ran.
std::string ShowText(const ShowReport& r) {
    std::ostringstream o;
    o << lv::host::Printable(r.path) << ": ";
    if (r.kind == "scene")
        o << "scene file";
    else if (r.kind == "still")
        o << "still image";
    else if (r.kind == "picture") {
        o << "a " << r.format << " picture";
        if (r.width > 0) o << ", " << r.width << "x" << r.height;
        o << ", not a scene file or a still image";
    } else
        o << "not a picture that lumivar-scene reads";
    o << "\n";
    for (const auto& [n, v] : r.fields) o << "  " << n << ": " << v << "\n";
    if (r.plays)
        o << "plays: yes\n";
    else if (r.check == kCheckName)
        o << "plays: no, " << r.reason << "\n";
    else
        o << "plays: no, the saver shows the random scene: " << r.reason << " (check " << r.checkName << ", byte "
          << r.offset << ")\n";
    for (const std::string& w : r.warnings) o << "note: " << w << "\n";
    for (size_t i = 0; i < r.commands.size(); ++i) o << (i ? "         or: " : "to make one: ") << r.commands[i] << "\n";
    return o.str();
}

// Writes the report as one JSON object on a single line. Field values are strings even when they
// are numbers, because some, such as "32x32", are not. Width and height are present only when a
// size was found.
std::string ShowJson(const ShowReport& r) {
    std::ostringstream o;
    o << "{\"path\": " << JsonString(r.path) << ", \"kind\": " << JsonString(r.kind)
      << ", \"format\": " << JsonString(r.format);
    if (r.width > 0) o << ", \"width\": " << r.width << ", \"height\": " << r.height;
    o << ", \"plays\": " << (r.plays ? "true" : "false") << ", \"check\": " << JsonString(r.checkName)
      << ", \"reason\": " << JsonString(r.reason) << ", \"offset\": " << r.offset << ", \"fields\": {";
    for (size_t i = 0; i < r.fields.size(); ++i)
        o << (i ? ", " : "") << JsonString(r.fields[i].first) << ": " << JsonString(r.fields[i].second);
    o << "}, \"notes\": [";
    for (size_t i = 0; i < r.warnings.size(); ++i) o << (i ? ", " : "") << JsonString(r.warnings[i]);
    o << "], \"commands\": [";
    for (size_t i = 0; i < r.commands.size(); ++i) o << (i ? ", " : "") << JsonString(r.commands[i]);
    o << "]}\n";
    return o.str();
}

}  // namespace scenetool

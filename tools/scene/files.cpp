// Scene files and still images: writing them through the saver's own packers,
// and `show`, which reads them through the saver's own loaders.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "image/dib.h"
#include "image/scenefile.h"
#include "palette/sprite.h"
#include "internal.h"
#include "scene/scene.h"
#include "tool.h"

namespace scenetool {

const char* const kRopNames[4] = {"srccopy", "srcinvert", "srccopy-trail", "srcerase"};

int RopFromName(const std::string& name) {
    std::string lower;
    for (char c : name) lower.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    for (int i = 0; i < 4; ++i)
        if (lower == kRopNames[i]) return i;
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '3') return lower[0] - '0';
    return -1;
}

std::string SceneFileBytes(const SceneFields& f, const std::string& packedDib) {
    SCENEHEADER h;
    std::memset(&h, 0, sizeof h);
    h.wMagic = SCENE_MAGIC;
    h.wp.length = sizeof(WINDOWPLACEMENT);
    h.cx = SHORT(f.cx);
    h.cy = SHORT(f.cy);
    h.dx = SHORT(f.dx);
    h.dy = SHORT(f.dy);
    h.x = SHORT(f.x);
    h.y = SHORT(f.y);
    long long points = (long long)f.cx * f.cy;
    h.nPoints = SHORT(points > 0x7FFF ? 0x7FFF : points);
    h.dwInterval = DWORD(f.interval);
    h.nSpeed = SHORT(f.speed);
    h.nRop = SHORT(f.rop);
    h.bBeep = f.beep ? 1 : 0;
    BYTE record[SCENEFILE_RECORD_SIZE];
    PackSceneHeader(record, &h);
    // The bitmap's reserved words carry the same interval; the record's wins.
    return std::string(reinterpret_cast<char*>(record), sizeof record) + StillFileBytes(packedDib, h.dwInterval);
}

std::string StillFileBytes(const std::string& packedDib, uint32_t interval) {
    BYTE header[BITMAPFILEHEADER_SIZE];
    PackDibFileHeader(header, reinterpret_cast<const BYTE*>(packedDib.data()), DWORD(packedDib.size()), interval);
    return std::string(reinterpret_cast<char*>(header), sizeof header) + packedDib;
}

namespace {

std::string g_windir;  // the private Windows directory of the in-process platform

uint32_t U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
int S16(const std::string& b, size_t at) { return int16_t(U16(b, at)); }

const char* const kCheckNames[IMGCHK_COUNT] = {
    "ok",        "open",      "scene-short", "scene-magic", "file-short", "file-magic",
    "no-memory", "read",      "info-short",  "info-size",   "clr-used",   "table-size",
    "no-bits",   "width",     "height",      "rows",        "sprite",
};

// The extension as the saver takes it: everything after the first dot of the name.
std::string SaverExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// The bitmap's own headers, read only where the file has the bytes.
void AddBitmapFields(const std::string& b, size_t at, ShowReport* r) {
    auto add = [&](const char* n, std::string v) { r->fields.emplace_back(n, std::move(v)); };
    if (b.size() < at + 14) return;
    uint32_t interval = U16(b, at + 6) + 65536u * U16(b, at + 8);
    add("bitmap.interval", std::to_string(interval));
    add("bitmap.offbits", std::to_string(U32(b, at + 10)));
    size_t i = at + 14;
    if (b.size() < i + 40) return;
    add("bitmap.header_size", std::to_string(U32(b, i)));
    add("bitmap.width", std::to_string(int32_t(U32(b, i + 4))));
    add("bitmap.height", std::to_string(int32_t(U32(b, i + 8))));
    add("bitmap.bit_count", std::to_string(U16(b, i + 14)));
    add("bitmap.compression", std::to_string(U32(b, i + 16)));
    add("bitmap.clr_used", std::to_string(U32(b, i + 32)));
}

void AddRecordFields(const std::string& b, ShowReport* r) {
    auto add = [&](const char* n, std::string v) { r->fields.emplace_back(n, std::move(v)); };
    if (b.size() < SCENEFILE_RECORD_SIZE) return;
    add("size", std::to_string(S16(b, 26)) + "x" + std::to_string(S16(b, 28)));
    add("steps", std::to_string(S16(b, 30)) + "," + std::to_string(S16(b, 32)));
    add("start", std::to_string(S16(b, 34)) + "," + std::to_string(S16(b, 36)));
    add("points", std::to_string(S16(b, 38)));
    add("interval", std::to_string(U32(b, 40)));
    add("speed", std::to_string(S16(b, 44)));
    int rop = S16(b, 46);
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

}  // namespace

bool StartOffscreenPlatform(std::string* error) {
    char dir[] = "/tmp/lumivar-scene-XXXXXX";
    if (!mkdtemp(dir)) {
        *error = "cannot make a temporary folder";
        return false;
    }
    g_windir = dir;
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

void StopOffscreenPlatform() {
    lv::platform::Shutdown();
    if (!g_windir.empty()) rmdir(g_windir.c_str());
    g_windir.clear();
}

void DescribeBytes(const std::string& bytes, ShowReport* r) {
    if (r->kind == "scene") {
        AddRecordFields(bytes, r);
        AddBitmapFields(bytes, SCENEFILE_RECORD_SIZE, r);
    } else {
        AddBitmapFields(bytes, 0, r);
    }
    size_t at = (r->kind == "scene" ? SCENEFILE_RECORD_SIZE : 0) + 14;
    if (bytes.size() >= at + 40) {
        const BYTE* dib = reinterpret_cast<const BYTE*>(bytes.data()) + at;
        WORD check = GetImageCheck(nullptr);
        DWORD offset = 0;
        GetImageCheck(&offset);
        if (DibIsSound(dib, DWORD(bytes.size() - at)))
            r->fields.emplace_back("palette_size", std::to_string(CountDibColors(dib)));
        SetImageCheck(check, offset);  // the verdict stays the loader's
    }
}

ShowReport ShowFile(const std::string& path) {
    ShowReport r;
    r.path = path;
    std::string bytes;
    {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        if (f) s << f.rdbuf();
        bytes = s.str();
    }
    std::string ext = SaverExtension(path);
    if (ext == "lmv")
        r.kind = "scene";
    else if (ext == "bmp")
        r.kind = "still";
    else {
        r.kind = "unknown";
        r.warnings.push_back("the saver plays only names ending in .lmv or .bmp (with no other dot in the name)");
        if (bytes.size() >= 2 && bytes[0] == 'L' && bytes[1] == 'M') r.kind = "scene";
        if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') r.kind = "still";
    }

    // The saver's own loaders decide. They take a DOS name; the host folder
    // becomes a drive of its own so that any path length and any dots work.
    char real[PATH_MAX];
    std::string host = realpath(path.c_str(), real) ? std::string(real) : path;
    size_t slash = host.find_last_of('/');
    std::string folder = slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
    std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    setenv("LUMIVAR_DRIVE_Y", folder.c_str(), 1);
    std::string dos = "Y:\\" + name;
    SCENEHEADER before;
    GetSceneHeader(&before);
    BOOL ok = FALSE;
    if (dos.size() >= OFS_MAXPATHNAME) {
        SetImageCheck(IMGCHK_OPEN, 0);
        r.warnings.push_back("the file name is longer than the saver's 127 characters");
    } else if (r.kind == "scene") {
        ok = LoadSceneFile(0, dos.c_str());
        if (ok && GetSpritePalette() == 0)
            r.warnings.push_back("the sprite is in direct colour: its own colours on a true-colour screen, a rendition "
                                 "in 236 colours on a 256-colour screen; they never change, whatever the interval");
        if (ok) DeleteSpriteObjects();
    } else if (r.kind == "still") {
        ok = LoadDibImage(dos.c_str());
        if (ok && hDibPal == 0 && hDibHalftonePal != 0)
            r.warnings.push_back("the bitmap is in direct colour: its own colours on a true-colour screen, a rendition "
                                 "in 236 colours on a 256-colour screen; nothing cycles, whatever the interval");
        else if (ok && hDibPal == 0)
            r.warnings.push_back("the bitmap has no colour table: the saver shows a black screen");
        if (ok && GetSceneInterval() == 0) r.warnings.push_back("interval 0: the palette does not cycle");
        FreeDibImage();
    } else {
        SetImageCheck(IMGCHK_FILE_MAGIC, 0);
    }
    DWORD offset = 0;
    WORD check = GetImageCheck(&offset);
    if (ok) check = IMGCHK_OK;
    r.plays = ok != FALSE && r.kind != "unknown";
    r.check = check;
    r.checkName = check < IMGCHK_COUNT ? kCheckNames[check] : "unknown";
    r.reason = ImageCheckText(check);
    r.offset = offset;
    SetSceneHeader(&before);

    DescribeBytes(bytes, &r);
    return r;
}

std::string ShowText(const ShowReport& r) {
    std::ostringstream o;
    o << r.path << ": " << (r.kind == "scene" ? "scene file" : r.kind == "still" ? "still image" : "unknown file")
      << "\n";
    for (const auto& [n, v] : r.fields) o << "  " << n << ": " << v << "\n";
    if (r.plays)
        o << "plays: yes\n";
    else
        o << "plays: no, the saver shows the random scene: " << r.reason << " (check " << r.checkName << ", byte "
          << r.offset << ")\n";
    for (const std::string& w : r.warnings) o << "note: " << w << "\n";
    return o.str();
}

std::string ShowJson(const ShowReport& r) {
    std::ostringstream o;
    o << "{\"path\": " << JsonString(r.path) << ", \"kind\": " << JsonString(r.kind)
      << ", \"plays\": " << (r.plays ? "true" : "false") << ", \"check\": " << JsonString(r.checkName)
      << ", \"reason\": " << JsonString(r.reason) << ", \"offset\": " << r.offset << ", \"fields\": {";
    for (size_t i = 0; i < r.fields.size(); ++i)
        o << (i ? ", " : "") << JsonString(r.fields[i].first) << ": " << JsonString(r.fields[i].second);
    o << "}, \"notes\": [";
    for (size_t i = 0; i < r.warnings.size(); ++i) o << (i ? ", " : "") << JsonString(r.warnings[i]);
    o << "]}\n";
    return o.str();
}

}  // namespace scenetool

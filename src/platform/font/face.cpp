// Finding the face and rendering its glyphs in one bit per pixel, with a cache
// per em size: the dialogs draw the same few dozen characters over and over.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "font/font.h"
#include "internal.h"

namespace lv::platform::font {

namespace {

// The glyphs and metrics of the face at one em size.
struct SizeCache {
    Metrics metrics;
    std::array<std::unique_ptr<Glyph>, 256> glyphs;
};

class FaceState {
public:
    ~FaceState() { Close(); }

    // Notes the face to use; it is looked for and opened at the first use, so
    // that a run that shows no text never starts fontconfig or FreeType.
    void Configure(const std::string& pinned) {
        pinned_ = pinned;
        pending_ = true;
    }

    const std::string& Path() {
        Open();
        return path_;
    }

    bool LookedFor() const { return !pending_; }

    SizeCache& At(int em) {
        Open();
        em = std::clamp(em, 1, 255);
        auto& slot = sizes_[em];
        if (!slot) {
            slot = std::make_unique<SizeCache>();
            ComputeMetrics(em, &slot->metrics);
        }
        return *slot;
    }

    const Glyph& GlyphAt(int em, uint8_t c) {
        SizeCache& cache = At(em);
        auto& slot = cache.glyphs[c];
        if (!slot) {
            slot = std::make_unique<Glyph>();
            Render(std::clamp(em, 1, 255), c, slot.get());
        }
        return *slot;
    }

private:
    // Finds and opens the face named by the last Configure; drops the cached
    // glyphs when the face changes.
    void Open() {
        if (!pending_) return;
        pending_ = false;
        std::string path = pinned_.empty() ? FindSansSerif() : pinned_;
        if (path == path_ && (face_ || path.empty())) return;
        Close();
        path_ = path;
        if (path_.empty() || FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        if (FT_New_Face(library_, path_.c_str(), 0, &face_) != 0) face_ = nullptr;
    }

    static std::string FindSansSerif() {
        std::string found;
        if (!FcInit()) return found;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        if (!pattern) return found;
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                found = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return found;
    }

    void Close() {
        sizes_.clear();
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
        face_ = nullptr;
        library_ = nullptr;
        sizeEm_ = 0;
        path_.clear();
    }

    // Setting a TrueType face's size makes FreeType run the font's size
    // program again at the next glyph, so the size is set only when it changes.
    bool SetSize(int em) {
        if (!face_) return false;
        if (em == sizeEm_) return true;
        sizeEm_ = 0;
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(em)) != 0) return false;
        sizeEm_ = em;
        return true;
    }

    void ComputeMetrics(int em, Metrics* m) {
        if (!SetSize(em)) return;
        const FT_Size_Metrics& sm = face_->size->metrics;
        // Whole pixels, rounded outwards, so that no glyph reaches past the cell.
        m->ascent = int((sm.ascender + 63) >> 6);
        m->descent = int((-sm.descender + 63) >> 6);
        m->height = m->ascent + m->descent;
        m->internalLeading = std::max(0, m->height - em);
        m->externalLeading = 0;
        m->aveCharWidth = GlyphAt(em, 'x').advance;
        int widest = 0;
        for (int c = 0x20; c < 0x100; ++c)
            if (c < 0x7F || c >= 0xA0) widest = std::max(widest, GlyphAt(em, uint8_t(c)).advance);
        m->maxCharWidth = widest;
    }

    void Render(int em, uint8_t c, Glyph* g) {
        if (!SetSize(em)) return;
        FT_UInt index = FT_Get_Char_Index(face_, AnsiToUnicode(c));
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0) return;
        FT_GlyphSlot slot = face_->glyph;
        g->advance = int((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0) return;
        g->width = int(bm.width);
        g->height = int(bm.rows);
        g->left = slot->bitmap_left;
        g->top = slot->bitmap_top;
        g->mask.assign(size_t(g->width) * size_t(g->height), 0);
        for (int y = 0; y < g->height; ++y) {
            const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
            for (int x = 0; x < g->width; ++x)
                g->mask[size_t(y) * size_t(g->width) + size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int sizeEm_ = 0;        // the em size the face is set to, 0 when none
    std::string path_;
    std::string pinned_;    // the face the last Configure asked for ("" for fontconfig's)
    bool pending_ = false;  // Configure was called and the face not yet opened
    std::map<int, std::unique_ptr<SizeCache>> sizes_;
};

}  // namespace

// The face lives in the platform's state behind an opaque pointer, so that no
// FreeType or fontconfig type shows outside this file.
struct FontModule {
    FaceState face;
};

void FontModuleDeleter::operator()(FontModule* module) const { delete module; }

namespace {

// Made at start-up or at first use, and kept across restarts: the face and its
// glyph caches do not depend on the screen.
FaceState& State() {
    PlatformState& p = P();
    if (!p.fontModule) p.fontModule.reset(new FontModule);
    return p.fontModule->face;
}

const Metrics kNoMetrics{};
const Glyph kNoGlyph{};

}  // namespace

bool CheckFontFile(const std::string& path, std::string* why) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        *why = "FreeType cannot start";
        return false;
    }
    FT_Face face;
    bool ok = false;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        *why = "not a font file that can be read";
    } else {
        ok = FT_IS_SCALABLE(face);
        if (!ok) *why = "not a scalable font";
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

void Configure(const std::string& pinnedPath) { State().Configure(pinnedPath); }
const std::string& FacePath() { return State().Path(); }
bool FaceLookedFor() { return State().LookedFor(); }

const Metrics& MetricsAt(int emPixels) {
    if (State().Path().empty()) return kNoMetrics;
    return State().At(emPixels).metrics;
}

const Glyph& GlyphAt(int emPixels, uint8_t ansiChar) {
    if (State().Path().empty()) return kNoGlyph;
    return State().GlyphAt(emPixels, ansiChar);
}

}  // namespace lv::platform::font

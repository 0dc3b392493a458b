// Reading pictures (JPEG, PNG, GIF, WebP and TIFF through libvips, BMP through
// the platform's own DIB decoder), scaling them to fit, reducing them to a
// colour table, and packing 8-bit DIBs.
//
// libvips streams a picture through its loader and the resampler, shrinking
// JPEG and WebP while they are decoded, so that memory follows the size of the
// picture that comes out rather than the one that goes in. BMP files are read
// with the decoder the saver itself uses, so that every variant the saver
// plays (run-length encoded and bit-field ones included) is read the same way;
// libvips would hand them to ImageMagick, which it counts among its untrusted
// loaders.
#include <libimagequant.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "gdi/dib_decode.h"
#include "host/printable.h"
#include "tool.h"

namespace scenetool {

using lv::host::Printable;

namespace {

// Deleters for the quantiser's and libvips's objects.
struct LiqAttrFree {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageFree {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultFree {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
struct GUnref {
    void operator()(void* p) const { g_object_unref(p); }
};
using VipsImagePtr = std::unique_ptr<VipsImage, GUnref>;
using VipsSourcePtr = std::unique_ptr<VipsSource, GUnref>;

std::once_flag g_vipsOnce;
bool g_vipsStarted = false;

bool StartVips(std::string* error) {
    std::once_flag& once = g_vipsOnce;
    bool& started = g_vipsStarted;
    std::call_once(once, [&] {
        started = VIPS_INIT("lumivar-scene") == 0;
        if (!started) return;
        // Only the loaders the tool asks for by name are used; the others that
        // libvips counts as untrusted are shut out all the same.
        vips_block_untrusted_set(TRUE);
        // Nothing is kept between operations: memory goes as soon as a picture is done.
        vips_cache_set_max(0);
        // What goes wrong comes back as an error and is said once, in the
        // tool's own words; libvips's warnings on the way are not printed.
        g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO),
                          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
    if (!started) *error = "the picture library (libvips) cannot start";
    return started;
}

// The first line of what libvips reported, and its buffer emptied.
std::string VipsError() {
    std::string text = vips_error_buffer();
    vips_error_clear();
    size_t end = text.find('\n');
    text = text.substr(0, end);
    return text.empty() ? "unknown error" : text;
}

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

bool CheckInputSize(const std::string& path, int w, int h, std::string* error) {
    if (w < 1 || h < 1 || w > kMaxInputSide || h > kMaxInputSide || uint64_t(w) * uint64_t(h) > kMaxInputPixels) {
        *error = Printable(path) + ": a picture of " + SizeText(w, h) + " pixels is larger than lumivar-scene reads (at most " +
                 std::to_string(kMaxInputSide) + " pixels on a side, and as many pixels in all as 8192x8192)";
        return false;
    }
    return true;
}

// The box a picture of w x h is scaled into, or false when it keeps its size.
bool NeedsScaling(const LoadOptions& o, int w, int h) {
    if (o.fitWidth < 1 || o.fitHeight < 1) return false;
    if (w > o.fitWidth || h > o.fitHeight) return true;
    return o.enlarge && w < o.fitWidth && h < o.fitHeight;
}

// Copies the rows libvips hands over, in order, into the picture.
struct SinkTarget {
    Picture* picture;
    Progress* progress;
};

int WriteRows(VipsRegion* region, VipsRect* area, void* a) {
    auto* t = static_cast<SinkTarget*>(a);
    Picture* p = t->picture;
    for (int y = area->top; y < area->top + area->height; ++y)
        std::memcpy(&p->rgba[(size_t(y) * p->width + size_t(area->left)) * 4], VIPS_REGION_ADDR(region, area->left, y),
                    size_t(area->width) * 4);
    if (t->progress) t->progress->Percent(int(int64_t(area->top + area->height) * 100 / p->height));
    return 0;
}

// Runs a pipeline to its end into the picture as red, green, blue and 255:
// colours made sRGB at 8 bits, transparency laid over black. what begins the
// message of a failure ("photo.jpg: the JPEG picture cannot be read").
bool Collect(VipsImage* in, Picture* picture, Progress* progress, const std::string& what, std::string* error) {
    auto failed = [&] {
        *error = what + " (" + VipsError() + ")";
        return false;
    };
    VipsImage* raw = nullptr;
    VipsImagePtr srgb, flat, bytes, rgb, rgba;
    if (vips_colourspace(in, &raw, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return failed();
    srgb.reset(raw);
    VipsImage* cur = srgb.get();
    if (vips_image_hasalpha(cur)) {
        if (vips_flatten(cur, &raw, nullptr) != 0) return failed();
        flat.reset(raw);
        cur = flat.get();
    }
    if (vips_cast_uchar(cur, &raw, nullptr) != 0) return failed();
    bytes.reset(raw);
    cur = bytes.get();
    if (cur->Bands > 3) {
        if (vips_extract_band(cur, &raw, 0, "n", 3, nullptr) != 0) return failed();
        rgb.reset(raw);
        cur = rgb.get();
    }
    if (cur->Bands != 3) {
        *error = what + " (its colours are not ones lumivar-scene reads)";
        return false;
    }
    if (vips_bandjoin_const1(cur, &raw, 255.0, nullptr) != 0) return failed();
    rgba.reset(raw);

    int w = vips_image_get_width(rgba.get()), h = vips_image_get_height(rgba.get());
    if (w < 1 || h < 1 || w > kMaxOutputSide || h > kMaxOutputSide) {
        *error = what + ": at " + SizeText(w, h) + " it is larger than the " + std::to_string(kMaxOutputSide) +
                 " pixels a side that the saver shows; --fit WxH makes it smaller";
        return false;
    }
    picture->width = w;
    picture->height = h;
    picture->indexed = false;
    picture->index.clear();
    picture->colors.clear();
    picture->rgba.assign(size_t(w) * h * 4, 0);
    SinkTarget target{picture, progress};
    if (vips_sink_disc(rgba.get(), WriteRows, &target) != 0) return failed();
    return true;
}

// The picture's header, through the loader of its format alone; null when it
// cannot be read.
VipsImage* LoadHeader(VipsSource* source, Format format) {
    VipsImage* raw = nullptr;
    int rc = -1;
    switch (format) {
    case Format::Png: rc = vips_pngload_source(source, &raw, "access", VIPS_ACCESS_SEQUENTIAL, nullptr); break;
    case Format::Jpeg: rc = vips_jpegload_source(source, &raw, "access", VIPS_ACCESS_SEQUENTIAL, nullptr); break;
    case Format::Gif: rc = vips_gifload_source(source, &raw, "access", VIPS_ACCESS_SEQUENTIAL, nullptr); break;
    case Format::Webp: rc = vips_webpload_source(source, &raw, "access", VIPS_ACCESS_SEQUENTIAL, nullptr); break;
    case Format::Tiff: rc = vips_tiffload_source(source, &raw, "access", VIPS_ACCESS_SEQUENTIAL, nullptr); break;
    default: vips_error("lumivar-scene", "not a format that libvips reads for lumivar-scene"); break;
    }
    return rc == 0 ? raw : nullptr;
}

// A picture that libvips reads: its header first (size and orientation, to
// refuse what is too large before any pixel is decoded), then the picture,
// upright and scaled while it is read.
bool LoadWithVips(const InputFile& in, const std::string& path, const LoadOptions& o, Picture* picture,
                  LoadReport* report, std::string* error) {
    if (!StartVips(error)) return false;
    VipsSourcePtr source(vips_source_new_from_descriptor(in.Fd()));
    if (!source) return *error = Printable(path) + ": " + VipsError(), false;
    const std::string what = Printable(path) + ": the " + FormatName(in.Kind()) + " picture cannot be read";
    VipsImagePtr head(LoadHeader(source.get(), in.Kind()));
    if (!head) return *error = what + " (" + VipsError() + ")", false;
    VipsImage* raw = nullptr;
    int w = vips_image_get_width(head.get()), h = vips_image_get_height(head.get());
    report->orientation = vips_image_get_orientation(head.get());
    if (vips_image_get_orientation_swap(head.get())) std::swap(w, h);
    head.reset();
    report->width = w;
    report->height = h;
    if (!CheckInputSize(path, w, h, error)) return false;

    // The box: the one asked for, else the picture's own size (still turned
    // upright and its colours made sRGB).
    bool scale = NeedsScaling(o, w, h);
    int boxW = scale ? o.fitWidth : w, boxH = scale ? o.fitHeight : h;
    if (vips_thumbnail_source(source.get(), &raw, boxW, "height", boxH, "size",
                              scale && o.enlarge ? VIPS_SIZE_BOTH : VIPS_SIZE_DOWN, "fail_on",
                              VIPS_FAIL_ON_TRUNCATED, nullptr) != 0)
        return *error = what + " (" + VipsError() + ")", false;
    VipsImagePtr thumb(raw);
    return Collect(thumb.get(), picture, o.progress, what, error);
}

// Collects decoded BMP rows into the picture, top row first.
class PictureSink final : public lv::platform::dib::RowSink {
public:
    PictureSink(Picture* p, bool topDown, int firstRow) : p_(p), topDown_(topDown), first_(firstRow) {}
    void IndexedRow(int row, const uint8_t* indices) override {
        std::copy(indices, indices + p_->width, p_->index.begin() + ptrdiff_t(Top(row)) * p_->width);
    }
    void DirectRow(int row, const uint32_t* rgb) override {
        uint8_t* out = &p_->rgba[size_t(Top(row)) * p_->width * 4];
        for (int x = 0; x < p_->width; ++x) {
            out[4 * x] = uint8_t(rgb[x] >> 16);
            out[4 * x + 1] = uint8_t(rgb[x] >> 8);
            out[4 * x + 2] = uint8_t(rgb[x]);
            out[4 * x + 3] = 255;
        }
    }

private:
    int Top(int row) const { return topDown_ ? first_ + row : p_->height - 1 - (first_ + row); }
    Picture* p_;
    bool topDown_;
    int first_;
};

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// A BMP file, read no further than its header says: uncompressed rows a band
// at a time, run-length encoded bits up to the longest stream the picture can
// have.
bool LoadBmp(const InputFile& in, const std::string& path, Picture* picture, LoadReport* report, std::string* error) {
    namespace dib = lv::platform::dib;
    const std::string name = Printable(path);
    // The file header, the info header, its masks and colour table.
    std::string head;
    size_t headBytes = size_t(std::min<uint64_t>(in.Size(), 14 + 0x10000 + 12 + 4 * 256));
    if (!in.ReadAt(0, headBytes, &head, error)) return false;
    if (head.size() < 14 + 40) return *error = name + ": too short for a BMP file", false;
    dib::Format f;
    dib::Status st = dib::ParseInfo(reinterpret_cast<const uint8_t*>(head.data()) + 14, head.size() - 14, &f);
    if (st != dib::Status::Ok) return *error = name + ": the BMP file's header is not one the saver reads", false;
    report->width = f.width;
    report->height = f.height;
    if (!CheckInputSize(path, f.width, f.height, error)) return false;

    // The pixel bits: where the file header says, when that is past the header.
    uint64_t bitsAt = 14 + f.infoBytes;
    uint64_t offBits = Le32(head, 10);
    if (offBits >= bitsAt && offBits < in.Size()) bitsAt = offBits;
    if (bitsAt >= in.Size()) return *error = name + ": the BMP file has no pixel bits", false;
    uint64_t available = in.Size() - bitsAt;

    picture->width = f.width;
    picture->height = f.height;
    picture->indexed = f.indexed;
    if (f.indexed) {
        picture->index.assign(size_t(f.width) * f.height, 0);
        int n = f.colorCount > 0 ? f.colorCount : 1;
        picture->colors.assign(f.colors.begin(), f.colors.begin() + std::min(n, 256));
    } else {
        picture->rgba.assign(size_t(f.width) * f.height * 4, 0);
    }
    std::string bits;
    if (dib::IsRle(f)) {
        // Two bytes a pixel (runs of one), two to end each row and two to end
        // the bitmap: no stream that draws the picture is longer.
        uint64_t longest = 2 * uint64_t(f.width) * f.height + 2 * uint64_t(f.height) + 2;
        if (!in.ReadAt(bitsAt, size_t(std::min(available, longest)), &bits, error)) return false;
        PictureSink sink(picture, f.topDown, 0);
        st = dib::DecodeRows(f, reinterpret_cast<const uint8_t*>(bits.data()), bits.size(), f.height, 0, f.height, 0,
                             f.width, sink);
    } else {
        if (dib::BytesForRows(f, uint64_t(f.height)) > available)
            return *error = name + ": the BMP file ends before its last row", false;
        const int band = int(std::max<uint64_t>(1, (uint64_t(4) << 20) / std::max<uint64_t>(f.stride, 1)));
        for (int first = 0; first < f.height && st == dib::Status::Ok; first += band) {
            int rows = std::min(band, f.height - first);
            if (!in.ReadAt(bitsAt + f.stride * uint64_t(first), size_t(f.stride * uint64_t(rows)), &bits, error))
                return false;
            PictureSink sink(picture, f.topDown, first);
            st = dib::DecodeRows(f, reinterpret_cast<const uint8_t*>(bits.data()), bits.size(), rows, 0, rows, 0,
                                 f.width, sink);
        }
    }
    if (st != dib::Status::Ok) return *error = name + ": the BMP file's pixels cannot be decoded", false;
    if (f.indexed) {
        // An index beyond the table is black, as the saver shows it.
        uint8_t top = *std::max_element(picture->index.begin(), picture->index.end());
        if (top >= picture->colors.size()) picture->colors.resize(size_t(top) + 1, 0);
    }
    return true;
}

// Scales a picture already in memory (a BMP) to fit the box.
bool ScaleInMemory(const std::string& path, const LoadOptions& o, Picture* picture, std::string* error) {
    if (!StartVips(error)) return false;
    if (picture->indexed) {
        picture->rgba.resize(picture->index.size() * 4);
        for (size_t i = 0; i < picture->index.size(); ++i) {
            uint32_t c = picture->colors[picture->index[i]];
            picture->rgba[4 * i] = uint8_t(c >> 16);
            picture->rgba[4 * i + 1] = uint8_t(c >> 8);
            picture->rgba[4 * i + 2] = uint8_t(c);
            picture->rgba[4 * i + 3] = 255;
        }
        std::vector<uint8_t>().swap(picture->index);
        picture->indexed = false;
    }
    Picture scaled;
    {
        VipsImagePtr in(vips_image_new_from_memory(picture->rgba.data(), picture->rgba.size(), picture->width,
                                                   picture->height, 4, VIPS_FORMAT_UCHAR));
        if (!in) return *error = Printable(path) + ": " + VipsError(), false;
        in->Type = VIPS_INTERPRETATION_sRGB;
        VipsImage* raw = nullptr;
        if (vips_thumbnail_image(in.get(), &raw, o.fitWidth, "height", o.fitHeight, "size",
                                 o.enlarge ? VIPS_SIZE_BOTH : VIPS_SIZE_DOWN, nullptr) != 0)
            return *error = Printable(path) + ": " + VipsError(), false;
        VipsImagePtr thumb(raw);
        if (!Collect(thumb.get(), &scaled, o.progress, Printable(path) + ": the BMP picture cannot be scaled", error))
            return false;
    }
    *picture = std::move(scaled);
    return true;
}

// A small table of up to 256 colours, for telling whether a picture has few
// enough to keep them all.
class ColourTable {
public:
    // The colour's entry, added when new; -1 once the table is full.
    int Find(uint32_t key) {
        size_t slot = (key * 2654435761u) >> 22;  // 1024 slots
        for (;;) {
            if (keys_[slot] == key) return entries_[slot];
            if (keys_[slot] == 0) {
                if (order.size() == limit) return -1;
                keys_[slot] = key;
                entries_[slot] = int(order.size());
                order.push_back(key);
                return entries_[slot];
            }
            slot = (slot + 1) & 1023;
        }
    }
    explicit ColourTable(size_t max) : limit(max) {}
    std::vector<uint32_t> order;  // keys in the order they first appeared
    size_t limit;

private:
    uint32_t keys_[1024] = {};
    int entries_[1024] = {};
};

int OnQuantiserProgress(float percent, void* user) {
    static_cast<Progress*>(user)->Percent(int(percent));
    return 1;  // go on
}

}  // namespace

bool LoadPicture(const std::string& path, const LoadOptions& options, Picture* picture, LoadReport* report,
                 std::string* error) {
    InputFile in;
    if (!in.Open(path, error)) return false;
    LoadReport ignored;
    if (!report) report = &ignored;
    report->format = in.Kind();
    if (options.progress) options.progress->Stage("reading " + Printable(path));
    switch (in.Kind()) {
    case Format::Bmp:
        if (!LoadBmp(in, path, picture, report, error)) return false;
        if (NeedsScaling(options, picture->width, picture->height)) {
            if (options.progress) options.progress->Stage("scaling " + Printable(path));
            return ScaleInMemory(path, options, picture, error);
        }
        return true;
    case Format::Png:
    case Format::Jpeg:
    case Format::Gif:
    case Format::Webp:
    case Format::Tiff: return LoadWithVips(in, path, options, picture, report, error);
    case Format::Scene:
        *error = Printable(path) + " is a scene file; lumivar-scene reads pictures (JPEG, PNG, GIF, WebP, TIFF or BMP)";
        return false;
    case Format::Unknown: break;
    }
    *error = Printable(path) + " is not a picture lumivar-scene reads (JPEG, PNG, GIF, WebP, TIFF or BMP)";
    return false;
}

bool LoadPicture(const std::string& path, Picture* picture, std::string* error) {
    return LoadPicture(path, LoadOptions{}, picture, nullptr, error);
}

void StopPictures() {
    if (g_vipsStarted) vips_shutdown();
    g_vipsStarted = false;
}

bool PictureSize(const InputFile& in, int* width, int* height) {
    std::string error;
    if (in.Kind() == Format::Bmp || in.Kind() == Format::Scene || in.Kind() == Format::Unknown) return false;
    if (!StartVips(&error)) return false;
    VipsSourcePtr source(vips_source_new_from_descriptor(in.Fd()));
    if (!source) return false;
    VipsImagePtr head(LoadHeader(source.get(), in.Kind()));
    vips_error_clear();
    if (!head) return false;
    *width = vips_image_get_width(head.get());
    *height = vips_image_get_height(head.get());
    if (vips_image_get_orientation_swap(head.get())) std::swap(*width, *height);
    return true;
}

bool ReducePicture(Picture* p, int maxColors, bool dither, std::string* error, Progress* progress) {
    if (p->indexed && int(p->colors.size()) <= maxColors) return true;
    if (p->indexed) {
        // Too many table entries: work from the colours.
        p->rgba.resize(p->index.size() * 4);
        for (size_t i = 0; i < p->index.size(); ++i) {
            uint32_t c = p->colors[p->index[i]];
            p->rgba[4 * i] = uint8_t(c >> 16);
            p->rgba[4 * i + 1] = uint8_t(c >> 8);
            p->rgba[4 * i + 2] = uint8_t(c);
            p->rgba[4 * i + 3] = 255;
        }
        p->indexed = false;
    }
    const size_t pixels = size_t(p->width) * p->height;
    auto keyAt = [&](size_t i) {
        const uint8_t* c = &p->rgba[4 * i];
        return 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    };
    // Exact when the picture has few enough colours, in the order they first appear.
    ColourTable table{size_t(maxColors)};
    p->index.resize(pixels);
    bool exact = true;
    for (size_t i = 0; i < pixels; ++i) {
        int entry = table.Find(keyAt(i));
        if (entry < 0) {
            exact = false;
            break;
        }
        p->index[i] = uint8_t(entry);
    }
    if (exact) {
        p->colors.clear();
        for (uint32_t k : table.order) p->colors.push_back(k & 0xFFFFFFu);
        p->indexed = true;
        std::vector<uint8_t>().swap(p->rgba);
        return true;
    }

    if (progress) progress->Stage("reducing to " + std::to_string(maxColors) + " colours");
    std::unique_ptr<liq_attr, LiqAttrFree> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColors) != LIQ_OK) {
        *error = "the quantiser cannot be set up";
        return false;
    }
    if (progress) liq_attr_set_progress_callback(attr.get(), OnQuantiserProgress, progress);
    std::unique_ptr<liq_image, LiqImageFree> image(
        liq_image_create_rgba(attr.get(), p->rgba.data(), p->width, p->height, 0));
    liq_result* raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
        *error = "the quantiser cannot reduce the picture";
        return false;
    }
    std::unique_ptr<liq_result, LiqResultFree> result(raw);
    liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
    if (liq_write_remapped_image(result.get(), image.get(), p->index.data(), p->index.size()) != LIQ_OK) {
        *error = "the quantiser cannot map the picture";
        return false;
    }
    const liq_palette* pal = liq_get_palette(result.get());
    p->colors.clear();
    for (unsigned i = 0; i < pal->count; ++i)
        p->colors.push_back((uint32_t(pal->entries[i].r) << 16) | (uint32_t(pal->entries[i].g) << 8) |
                            pal->entries[i].b);
    p->indexed = true;
    image.reset();
    std::vector<uint8_t>().swap(p->rgba);
    return true;
}

bool ArrangeForCycling(Picture* p, const std::vector<uint32_t>& keep, bool sortByBrightness, std::string* error) {
    if (!p->indexed || keep.size() > 2) {
        *error = "at most two colours can be kept still";
        return false;
    }
    // Which table entries are used, and which of them are kept still.
    std::vector<bool> used(p->colors.size(), false);
    for (uint8_t i : p->index) used[i] = true;
    std::vector<int> cycling;
    int keptAt[2] = {-1, -1};
    for (size_t i = 0; i < p->colors.size(); ++i) {
        if (!used[i]) continue;
        auto k = std::find(keep.begin(), keep.end(), p->colors[i]);
        if (k != keep.end() && keptAt[k - keep.begin()] < 0)
            keptAt[k - keep.begin()] = int(i);
        else
            cycling.push_back(int(i));
    }
    if (cycling.size() > 254) {
        *error = "more than 254 colours would cycle; reduce the picture first";
        return false;
    }
    if (sortByBrightness) {
        auto luma = [&](int i) {
            uint32_t c = p->colors[size_t(i)];
            return 299 * (c >> 16) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF);
        };
        std::stable_sort(cycling.begin(), cycling.end(), [&](int a, int b) { return luma(a) < luma(b); });
    }
    // New table: entry 0, the cycling colours, entry n - 1.
    size_t n = cycling.size() + 2;
    std::vector<uint32_t> table(n, 0);
    std::vector<uint8_t> remap(p->colors.size(), 0);
    table[0] = keep.size() > 0 ? keep[0] : 0;
    table[n - 1] = keep.size() > 1 ? keep[1] : 0;
    if (keptAt[0] >= 0) remap[size_t(keptAt[0])] = 0;
    if (keptAt[1] >= 0) remap[size_t(keptAt[1])] = uint8_t(n - 1);
    for (size_t j = 0; j < cycling.size(); ++j) {
        table[j + 1] = p->colors[size_t(cycling[j])];
        remap[size_t(cycling[j])] = uint8_t(j + 1);
    }
    for (uint8_t& i : p->index) i = remap[i];
    p->colors = table;
    return true;
}

std::string PackedDib8(const Picture& p) {
    std::string out;
    uint32_t stride = (uint32_t(p.width) + 3) & ~3u;
    out.reserve(40 + 4 * p.colors.size() + size_t(stride) * p.height);
    auto put16 = [&](uint32_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put32(40);
    put32(uint32_t(p.width));
    put32(uint32_t(p.height));
    put16(1);
    put16(8);
    put32(0);  // BI_RGB
    put32(stride * uint32_t(p.height));
    put32(0);
    put32(0);
    put32(uint32_t(p.colors.size()));
    put32(0);
    for (uint32_t c : p.colors) {
        out.push_back(char(c & 0xFF));
        out.push_back(char((c >> 8) & 0xFF));
        out.push_back(char((c >> 16) & 0xFF));
        out.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        const uint8_t* row = p.index.data() + size_t(y) * p.width;
        out.append(reinterpret_cast<const char*>(row), size_t(p.width));
        out.append(stride - uint32_t(p.width), '\0');
    }
    return out;
}

}  // namespace scenetool

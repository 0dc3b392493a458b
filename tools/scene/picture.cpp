// Reading pictures (PNG through libpng, BMP through the platform's own DIB
// decoder), reducing them to a colour table, and packing 8-bit DIBs.
#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "gdi/dib_decode.h"
#include "tool.h"

namespace scenetool {

namespace {

constexpr int kMaxSide = 8192;  // the largest screen the saver runs on

// Deleters for the quantiser's objects.
struct LiqAttrFree {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageFree {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultFree {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

bool ReadAll(const std::string& path, std::string* bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    *bytes = s.str();
    return true;
}

bool LoadPng(const std::string& path, Picture* picture, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": not a PNG picture libpng can read (" + image.message + ")";
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        *error = path + ": " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " is outside 1x1 to 8192x8192";
        return false;
    }
    image.format = PNG_FORMAT_RGB;  // transparency is composed over the background below
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->indexed = false;
    picture->rgb.resize(size_t(picture->width) * picture->height);
    for (size_t i = 0; i < picture->rgb.size(); ++i)
        picture->rgb[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return true;
}

// Collects decoded rows into the picture, top row first.
class PictureSink final : public lv::platform::dib::RowSink {
public:
    PictureSink(Picture* p, bool topDown) : p_(p), topDown_(topDown) {}
    void IndexedRow(int row, const uint8_t* indices) override {
        std::copy(indices, indices + p_->width, p_->index.begin() + ptrdiff_t(Top(row)) * p_->width);
    }
    void DirectRow(int row, const uint32_t* rgb) override {
        std::copy(rgb, rgb + p_->width, p_->rgb.begin() + ptrdiff_t(Top(row)) * p_->width);
    }

private:
    int Top(int row) const { return topDown_ ? row : p_->height - 1 - row; }
    Picture* p_;
    bool topDown_;
};

bool LoadBmp(const std::string& path, const std::string& bytes, Picture* picture, std::string* error) {
    namespace dib = lv::platform::dib;
    if (bytes.size() < 14 + 40) {
        *error = path + ": too short for a BMP file";
        return false;
    }
    const uint8_t* info = reinterpret_cast<const uint8_t*>(bytes.data()) + 14;
    size_t available = bytes.size() - 14;
    dib::Format f;
    dib::Status st = dib::ParseInfo(info, available, &f);
    if (st != dib::Status::Ok) {
        *error = path + ": the BMP file's header is not one the platform reads";
        return false;
    }
    if (f.width < 1 || f.height < 1 || f.width > kMaxSide || f.height > kMaxSide) {
        *error = path + ": the picture's size is outside 1x1 to 8192x8192";
        return false;
    }
    // The pixel bits: where the file header says, as the decoder expects them.
    uint32_t offBits = uint32_t(uint8_t(bytes[10])) | uint32_t(uint8_t(bytes[11])) << 8 |
                       uint32_t(uint8_t(bytes[12])) << 16 | uint32_t(uint8_t(bytes[13])) << 24;
    size_t bitsAt = 14 + f.infoBytes;
    if (offBits >= bitsAt && offBits < bytes.size()) bitsAt = offBits;
    if (bitsAt >= bytes.size()) {
        *error = path + ": the BMP file has no pixel bits";
        return false;
    }
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(bytes.data()) + bitsAt;
    size_t size = bytes.size() - bitsAt;
    if (!dib::IsRle(f) && dib::BytesForRows(f, uint64_t(f.height)) > size) {
        *error = path + ": the BMP file ends before its last row";
        return false;
    }
    picture->width = f.width;
    picture->height = f.height;
    picture->indexed = f.indexed;
    if (f.indexed) {
        picture->index.assign(size_t(f.width) * f.height, 0);
        int n = f.colorCount > 0 ? f.colorCount : 1;
        picture->colors.assign(f.colors.begin(), f.colors.begin() + std::min(n, 256));
    } else {
        picture->rgb.assign(size_t(f.width) * f.height, 0);
    }
    PictureSink sink(picture, f.topDown);
    st = dib::DecodeRows(f, bits, size, f.height, 0, f.height, 0, f.width, sink);
    if (st != dib::Status::Ok) {
        *error = path + ": the BMP file's pixels cannot be decoded";
        return false;
    }
    if (f.indexed) {
        // An index beyond the table is black, as the saver shows it.
        uint8_t top = *std::max_element(picture->index.begin(), picture->index.end());
        if (top >= picture->colors.size()) picture->colors.resize(size_t(top) + 1, 0);
    }
    return true;
}

}  // namespace

bool LoadPicture(const std::string& path, Picture* picture, std::string* error) {
    std::string bytes;
    if (!ReadAll(path, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return LoadPng(path, picture, error);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return LoadBmp(path, bytes, picture, error);
    *error = path + ": neither a PNG nor a BMP picture";
    return false;
}

bool ReducePicture(Picture* p, int maxColors, bool dither, std::string* error) {
    if (p->indexed && int(p->colors.size()) <= maxColors) return true;
    if (p->indexed) {
        // Too many table entries: work from the colours.
        p->rgb.resize(p->index.size());
        for (size_t i = 0; i < p->index.size(); ++i) p->rgb[i] = p->colors[p->index[i]];
        p->indexed = false;
    }
    // Exact when the picture has few enough colours, in the order they first appear.
    std::map<uint32_t, uint8_t> seen;
    std::vector<uint32_t> order;
    for (uint32_t c : p->rgb) {
        if (seen.count(c)) continue;
        if (int(order.size()) == maxColors) break;
        seen.emplace(c, uint8_t(order.size()));
        order.push_back(c);
    }
    bool exact = true;
    for (uint32_t c : p->rgb)
        if (!seen.count(c)) {
            exact = false;
            break;
        }
    p->index.resize(p->rgb.size());
    if (exact) {
        for (size_t i = 0; i < p->rgb.size(); ++i) p->index[i] = seen[p->rgb[i]];
        p->colors = order;
        p->indexed = true;
        return true;
    }

    std::vector<uint8_t> rgba(p->rgb.size() * 4);
    for (size_t i = 0; i < p->rgb.size(); ++i) {
        rgba[4 * i] = uint8_t(p->rgb[i] >> 16);
        rgba[4 * i + 1] = uint8_t(p->rgb[i] >> 8);
        rgba[4 * i + 2] = uint8_t(p->rgb[i]);
        rgba[4 * i + 3] = 255;
    }
    std::unique_ptr<liq_attr, LiqAttrFree> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColors) != LIQ_OK) {
        *error = "the quantiser cannot be set up";
        return false;
    }
    std::unique_ptr<liq_image, LiqImageFree> image(
        liq_image_create_rgba(attr.get(), rgba.data(), p->width, p->height, 0));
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
    uint32_t stride = (uint32_t(p.width) + 3) & ~3u;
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

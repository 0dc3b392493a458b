// Pictures for the scene tool's tests, written with libvips.
#include "scenetool/picture_maker.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <vector>

namespace scenetest {

namespace {

// Stored pixels whose display under the orientation gives the drawing back.
VipsImage* StoredForOrientation(VipsImage* upright, int orientation) {
    VipsImage* out = nullptr;
    // The stored pixels are turned by the inverse of what a viewer does. Orientation 6 tells the
    // viewer to turn 90 degrees clockwise, so the drawing is turned 270 here, and 400 x 300 is
    // stored as 300 x 400. Cases 2, 3 and 4 undo themselves. The default still makes a new image,
    // so the caller can release every result alike.
    switch (orientation) {
    case 2: vips_flip(upright, &out, VIPS_DIRECTION_HORIZONTAL, nullptr); break;
    case 3: vips_rot(upright, &out, VIPS_ANGLE_D180, nullptr); break;
    case 4: vips_flip(upright, &out, VIPS_DIRECTION_VERTICAL, nullptr); break;
    case 6: vips_rot(upright, &out, VIPS_ANGLE_D270, nullptr); break;
    case 8: vips_rot(upright, &out, VIPS_ANGLE_D90, nullptr); break;
    default: vips_copy(upright, &out, nullptr); break;
    }
    return out;
}

}  // namespace

void WritePicture(const std::string& path, const PictureRecipe& recipe) {
    ASSERT_EQ(VIPS_INIT("lumivar_tests"), 0);
    const int bands = (recipe.grey ? 1 : 3) + (recipe.alpha ? 1 : 0);
    std::vector<uint8_t> px(size_t(recipe.width) * recipe.height * size_t(bands));
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x) {
            uint8_t* p = &px[(size_t(y) * recipe.width + x) * size_t(bands)];
            uint32_t c = recipe.colour(x, y);
            if (recipe.grey) {
                *p++ = uint8_t(c >> 8);
            } else {
                *p++ = uint8_t(c >> 16);
                *p++ = uint8_t(c >> 8);
                *p++ = uint8_t(c);
            }
            // The colour writes have moved p on, so alpha lands in the last band.
            if (recipe.alpha) *p = recipe.alpha(x, y);
        }
    // libvips does not copy px and computes lazily, so the buffer must live until the file is
    // written.
    VipsImage* drawn = vips_image_new_from_memory(px.data(), px.size(), recipe.width, recipe.height, bands, VIPS_FORMAT_UCHAR);
    ASSERT_NE(drawn, nullptr) << vips_error_buffer();
    drawn->Type = recipe.grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    VipsImage* deep = drawn;
    if (recipe.sixteenBits) {
        VipsImage* wide = nullptr;
        // 257 is 65535 / 255: 0x12 becomes 0x1212 and 255 becomes 65535, alpha included.
        ASSERT_EQ(vips_linear1(drawn, &wide, 257.0, 0.0, "uchar", FALSE, nullptr), 0);
        ASSERT_EQ(vips_cast_ushort(wide, &deep, nullptr), 0);
        deep->Type = recipe.grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
        g_object_unref(wide);
    }
    VipsImage* stored = StoredForOrientation(deep, recipe.orientation);
    ASSERT_NE(stored, nullptr) << vips_error_buffer();
    // A private copy carries the orientation into the file's metadata.
    VipsImage* tagged = nullptr;
    ASSERT_EQ(vips_copy(stored, &tagged, nullptr), 0);
    if (recipe.orientation != 1) vips_image_set_int(tagged, VIPS_META_ORIENTATION, recipe.orientation);
    // The options ride on the name, as in "photo.jpg[Q=95]". EXPECT rather than ASSERT lets the
    // releases below run after a failed write.
    EXPECT_EQ(vips_image_write_to_file(tagged, (path + recipe.saveOptions).c_str(), nullptr), 0) << vips_error_buffer();
    vips_error_clear();
    g_object_unref(tagged);
    g_object_unref(stored);
    // At 8 bits deep is drawn itself, which must be released only once.
    if (deep != drawn) g_object_unref(deep);
    g_object_unref(drawn);
}

}  // namespace scenetest

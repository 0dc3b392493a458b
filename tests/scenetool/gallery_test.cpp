// The gallery made with the tool plays in the saver, and `preview` records it.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <map>

#include "scenetool/scenetool_fixture.h"

namespace {

using scenetest::ToolTest;

// The path starts from LUMIVAR_SOURCE_DIR, so the tests find the gallery whatever directory they
// are run from.
std::string Gallery(const std::string& name) { return std::string(LUMIVAR_SOURCE_DIR) + "/data/gallery/" + name; }

struct Entry {
    const char* file;
    // Expected values by the name ShowFile reports them under. Only the fields listed here are
    // compared; others in the report are ignored.
    std::map<std::string, std::string> fields;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Entry. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.file; }

class GalleryTest : public ToolTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(GalleryTest, PlaysWithTheFieldsItWasMadeWith) {
    scenetool::ShowReport r = scenetool::ShowFile(Gallery(GetParam().file));
    EXPECT_TRUE(r.plays) << r.reason;
    // The reported pairs go into a map for lookup by name. A field missing from the report reads
    // as an empty string through operator[], which fails against the non-empty values expected.
    std::map<std::string, std::string> f(r.fields.begin(), r.fields.end());
    for (const auto& [name, value] : GetParam().fields) EXPECT_EQ(f[name], value) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, GalleryTest,
    ::testing::Values(Entry{"star.lmv", {{"size", "48x48"}, {"steps", "2,1"}, {"speed", "250"}, {"rop", "srccopy"}}},
                      Entry{"orb.lmv", {{"size", "40x40"}, {"steps", "3,2"}, {"rop", "srcinvert"}}},
                      Entry{"rings.bmp", {{"bitmap.interval", "80"}, {"palette_size", "34"}}},
                      Entry{"dusk.bmp", {{"bitmap.interval", "0"}, {"bitmap.bit_count", "8"}}}),
    [](const auto& p) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so the dot
        // must go: "star.lmv" becomes "star". Two entries with the same stem would clash.
        std::string n = p.param.file;
        return n.substr(0, n.find('.'));
    });

// Total length in milliseconds of a GIF's frames, and whether a colour is shown.
bool ReadGif(const std::string& path, int* width, int* height, uint32_t* lengthMs, uint32_t colour, bool* seen) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    // The output parameters are written only after this check, so a caller must test the result
    // before using them.
    if (!gif || DGifSlurp(gif) != GIF_OK) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    *lengthMs = 0;
    *seen = false;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        // A frame without a graphics control block gets a delay of 0 here and adds nothing to the
        // length. Delays are in hundredths of a second, so a delay of 4 adds 40 ms.
        DGifSavedExtensionToGCB(gif, i, &gcb);
        *lengthMs += uint32_t(gcb.DelayTime) * 10;
        const SavedImage& im = gif->SavedImages[i];
        // Only the frame's own colour table is searched. A frame without one still counts towards
        // the length but cannot set seen.
        const ColorMapObject* map = im.ImageDesc.ColorMap;
        for (int p = 0; map && p < im.ImageDesc.Width * im.ImageDesc.Height; ++p) {
            const GifColorType& c = map->Colors[im.RasterBits[p]];
            if (((uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue) == colour) *seen = true;
        }
    }
    DGifCloseFile(gif, &error);
    return true;
}

TEST(PreviewCommand, RecordsTheFileForTheSecondsAsked) {
    std::string dir = lvtest::MakeTempDir();
    scenetest::ToolRun r = scenetest::RunScene(
        {"preview", Gallery("star.lmv"), dir + "/star.gif", "--seconds", "2", "--size", "120x90", "--seed", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int w = 0, h = 0;
    uint32_t length = 0;
    bool yellow = false;
    ASSERT_TRUE(ReadGif(dir + "/star.gif", &w, &h, &length, 0xFFD700, &yellow));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 90);
    // Accepts 1880 to 2120 ms for the two seconds asked.
    EXPECT_NEAR(double(length), 2000.0, 120.0);
    EXPECT_TRUE(yellow) << "the star's colour is in the recording";
}

TEST(PreviewCommand, RefusesAFileTheSaverWouldNotPlay) {
    std::string dir = lvtest::MakeTempDir();
    // These 19 bytes start with "LM" but fall short of the 49-byte record, which is the reason the
    // message must give.
    lvtest::WriteFile(dir + "/bad.lmv", "LM and nothing else");
    scenetest::ToolRun r = scenetest::RunScene({"preview", dir + "/bad.lmv", dir + "/bad.gif"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("would not play"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("shorter than the 49-byte scene record"), std::string::npos) << r.err;
}

}  // namespace

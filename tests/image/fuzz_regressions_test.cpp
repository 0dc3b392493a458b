// Replays every input that once made a fuzz target fail, through the same entry
// point the fuzz target uses: each must run to its end, be refused or loaded
// as its name says (NAME.refused, NAME.loaded), and leave no object or memory
// block behind. Under the sanitizers the replay also catches reads past a buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "../../fuzz/fuzz_entries.h"
#include "image/image_fixture.h"
#include "support/lvtest.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const char* target) {
    std::vector<fs::path> files;
    fs::path dir = fs::path(LUMIVAR_SOURCE_DIR) / "fuzz" / "regressions" / target;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void Replay(const char* target, int (*entry)(const uint8_t*, size_t, lvfuzz::Outcome*)) {
    const std::vector<fs::path> files = Inputs(target);
    ASSERT_FALSE(files.empty()) << "no inputs under fuzz/regressions/" << target;
    lvtest::StartPlatform({.width = lvfuzz::kScreenWidth, .height = lvfuzz::kScreenHeight});
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string ext = file.extension().string();
        ASSERT_TRUE(ext == ".refused" || ext == ".loaded") << "name the input NAME.refused or NAME.loaded";
        std::string bytes = lvtest::ReadFile(file.string());
        ASSERT_FALSE(bytes.empty());
        const imagetest::Holdings before = imagetest::Held();
        lvfuzz::Outcome outcome;
        EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &outcome), 0);
        EXPECT_EQ(outcome.loaded, ext == ".loaded");
        EXPECT_EQ(imagetest::Held(), before) << "everything the input made is freed";
    }
    lvtest::StopPlatform();
}

TEST(FuzzRegressions, DibFile) { Replay("dib_file_fuzz", lvfuzz::RunDibFileInput); }

TEST(FuzzRegressions, SceneFile) { Replay("scene_file_fuzz", lvfuzz::RunSceneFileInput); }

}  // namespace

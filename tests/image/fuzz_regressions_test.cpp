// Replays every input that once made a fuzz target fail, through the same entry
// point the fuzz target uses: each must now run to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "../../fuzz/fuzz_entries.h"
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

void Replay(const char* target, int (*entry)(const uint8_t*, size_t)) {
    lvtest::StartPlatform({.width = lvfuzz::kScreenWidth, .height = lvfuzz::kScreenHeight});
    for (const fs::path& file : Inputs(target)) {
        SCOPED_TRACE(file.string());
        std::string bytes = lvtest::ReadFile(file.string());
        EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
    lvtest::StopPlatform();
}

TEST(FuzzRegressions, DibFile) { Replay("dib_file_fuzz", lvfuzz::RunDibFileInput); }

TEST(FuzzRegressions, SceneFile) { Replay("scene_file_fuzz", lvfuzz::RunSceneFileInput); }

}  // namespace

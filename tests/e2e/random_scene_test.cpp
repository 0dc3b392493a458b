// The random scene as the real binary shows it on the offscreen backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/lvtest.h"

namespace {

struct Shots {
    std::string dir = lvtest::MakeTempDir();
    lvtest::RunResult result;

    // Runs the random scene taking a snapshot at each time, then ends it.
    void Take(const std::vector<int>& times, std::map<std::string, std::string> env = {}) {
        std::string script;
        for (int t : times) script += std::to_string(t) + " snapshot " + Path(t) + "\n";
        script += std::to_string(times.back() + 1) + " key Escape\n";
        lvtest::WriteFile(dir + "/script", script);
        env.emplace("LUMIVAR_SCRIPT", dir + "/script");
        env.emplace("LUMIVAR_WINDIR", dir);
        env.emplace("LUMIVAR_TIME", "777");
        result = lvtest::RunLumivar({}, env);
    }
    std::string Path(int t) const { return dir + "/at" + std::to_string(t) + ".png"; }
    lvtest::Picture At(int t) const {
        lvtest::Picture p;
        EXPECT_TRUE(lvtest::ReadPicture(Path(t), &p)) << Path(t);
        return p;
    }
};

struct Lit {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Lit LitPixels(const lvtest::Picture& p) {
    Lit lit;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) != 0) {
                ++lit.count;
                lit.left = std::min(lit.left, x);
                lit.top = std::min(lit.top, y);
                lit.right = std::max(lit.right, x);
                lit.bottom = std::max(lit.bottom, y);
            }
    return lit;
}

bool SameLitPixels(const lvtest::Picture& a, const lvtest::Picture& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if ((a.At(x, y) != 0) != (b.At(x, y) != 0)) return false;
    return true;
}

TEST(RandomScene, SpriteLeavesExclusiveOrTrails) {
    Shots shots;
    shots.Take({0, 3000});
    ASSERT_EQ(shots.result.exitCode, 0) << shots.result.err;
    // Before the first idle step the screen is black.
    EXPECT_EQ(LitPixels(shots.At(0)).count, 0);
    // After some hundred moves the trails spread far beyond one sprite (at most 50x75).
    Lit lit = LitPixels(shots.At(3000));
    EXPECT_GT(lit.count, 200);
    EXPECT_GT(lit.right - lit.left, 100);
    EXPECT_GT(lit.bottom - lit.top, 100);
}

TEST(RandomScene, ColourChangeRecoloursTheTrailsWithoutRedrawingThem) {
    // One idle step a second: the sprite moves on every second step, and the
    // colours change on the first step more than 5000 ms after motion started
    // (step 1): step 7, a step without a move. The snapshots bracket it.
    Shots shots;
    shots.Take({5500, 6500}, {{"LUMIVAR_STEP_RATE", "1"}});
    ASSERT_EQ(shots.result.exitCode, 0) << shots.result.err;
    lvtest::Picture before = shots.At(5500), after = shots.At(6500);
    ASSERT_GT(LitPixels(before).count, 0);
    EXPECT_TRUE(SameLitPixels(before, after));
    EXPECT_NE(before.rgb, after.rgb);
}

TEST(RandomScene, TrueColourShowsNoColourChange) {
    Shots shots;
    shots.Take({5500, 6500}, {{"LUMIVAR_STEP_RATE", "1"}, {"LUMIVAR_COLORS", "truecolor"}});
    ASSERT_EQ(shots.result.exitCode, 0) << shots.result.err;
    lvtest::Picture before = shots.At(5500), after = shots.At(6500);
    ASSERT_GT(LitPixels(before).count, 0);
    EXPECT_EQ(before.rgb, after.rgb);
}

}  // namespace

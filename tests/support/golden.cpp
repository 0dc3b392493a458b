/*
 * Checks a test's drawn PNG against the stored one, or in update mode overwrites the stored one
 * and skips the test.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/lvtest.h"

namespace lvtest {

void ExpectSameAsGolden(const std::string& drawnPath, const std::string& golden) {
    if (const char* update = std::getenv("LUMIVAR_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        WriteFile(golden, ReadFile(drawnPath));
        GTEST_SKIP() << "wrote " << golden;
    }
    Picture stored, drawn;
    ASSERT_TRUE(ReadPicture(golden, &stored)) << golden;
    ASSERT_TRUE(ReadPicture(drawnPath, &drawn)) << drawnPath;
    // Sizes are compared first, since a 4x2 and a 2x4 picture can hold equal bytes.
    ASSERT_EQ(stored.width, drawn.width) << golden;
    ASSERT_EQ(stored.height, drawn.height) << golden;
    EXPECT_TRUE(stored.rgb == drawn.rgb) << "differs from " << golden << "; see " << drawnPath;
}

}  // namespace lvtest

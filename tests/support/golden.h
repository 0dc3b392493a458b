// Stored pictures: what a test drew against what was looked at and kept.
#pragma once

#include <string>

namespace lvtest {

// Compares a picture a test drew (a PNG file) with its stored one under
// tests/, pixel for pixel. With LUMIVAR_UPDATE_GOLDEN=1 it stores the drawn
// picture instead and skips the test: look at every picture so stored.
void ExpectSameAsGolden(const std::string& drawnPath, const std::string& golden);

}  // namespace lvtest

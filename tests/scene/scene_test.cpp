// The scene record: its byte layout, its accessors and the random numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "scene/scene.h"

namespace {

// Seeds the generator so that the first value drawn satisfies pred; the seed found.
template <typename Pred>
WORD FindSeed(Pred pred) {
    // The counter is a DWORD because a WORD would wrap from 0xFFFF to 0 and never end the loop.
    // Testing a seed uses up its first value, so an accepted seed is set again and the caller's
    // next draw repeats that value.
    for (DWORD seed = 0; seed <= 0xFFFF; seed++) {
        SeedRandomGenerator((WORD)seed);
        if (pred(NextRandom())) {
            SeedRandomGenerator((WORD)seed);
            return (WORD)seed;
        }
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

TEST(SceneRecord, FortyNineBytesRoundTripUnchanged) {
    BYTE in[49];
    // 37 is odd, so these bytes all differ, and a field copied to the wrong offset shows up.
    for (int i = 0; i < 49; i++) in[i] = (BYTE)(i * 37 + 11);
    in[0] = 0x4C;
    in[1] = 0x4D;
    SCENEHEADER rec;
    // This copies sizeof rec bytes out of a 49-byte array, so SCENEHEADER has to stay packed
    // without padding.
    memcpy(&rec, in, sizeof rec);
    SetSceneHeader(&rec);

    SCENEHEADER back;
    // No byte of the input is 0xEE, so a byte that GetSceneHeader leaves unwritten fails the
    // comparison.
    memset(&back, 0xEE, sizeof back);
    GetSceneHeader(&back);
    EXPECT_EQ(0, memcmp(in, &back, 49));

    // Fields sit where a scene file puts them, little-endian.
    EXPECT_EQ(GetSceneInterval(), (DWORD)in[40] | (DWORD)in[41] << 8 | (DWORD)in[42] << 16 | (DWORD)in[43] << 24);
    // Bytes 44 and 45 are 0x67 and 0x8C. Without the cast, 0x8C67 would be the int 35943, not the
    // stored SHORT -29593.
    EXPECT_EQ(GetSceneSpeed(), (SHORT)(in[44] | in[45] << 8));
    EXPECT_EQ(GetSceneRop(), (SHORT)(in[46] | in[47] << 8));
    SCENEGEOMETRY geo;
    GetSceneGeometry(&geo);
    EXPECT_EQ(0, memcmp(&geo, in + 26, 14));
    WINDOWPLACEMENT wp;
    GetScenePlacement(&wp);
    EXPECT_EQ(0, memcmp(&wp, in + 4, 22));
}

TEST(SceneRecord, GeometryAndPlacementCopiesTouchOnlyTheirBytes) {
    SCENEHEADER rec;
    memset(&rec, 0x5A, sizeof rec);
    SetSceneHeader(&rec);
    SCENEGEOMETRY geo = {1, 2, 3, 4, 5, 6, 7};
    SetSceneGeometry(&geo);
    WINDOWPLACEMENT wp;
    memset(&wp, 0x11, sizeof wp);
    SetScenePlacement(&wp);

    BYTE out[49];
    GetSceneHeader(reinterpret_cast<SCENEHEADER*>(out));
    for (int i = 0; i < 4; i++) EXPECT_EQ(out[i], 0x5A) << i;
    for (int i = 4; i < 26; i++) EXPECT_EQ(out[i], 0x11) << i;
    EXPECT_EQ(out[26], 1);
    // The seventh SHORT starts at 26 + 6 * 2 = 38; the value 7 fits in its low byte.
    EXPECT_EQ(out[38], 7);
    for (int i = 40; i < 49; i++) EXPECT_EQ(out[i], 0x5A) << i;
}

TEST(SceneRecord, SpeedIsLimitedOnlyBySetSceneSpeed) {
    const struct { SHORT in, stored; } cases[] = {
        {-5, 0}, {0, 0}, {1, 1}, {254, 254}, {255, 255}, {300, 255}, {-32768, 0}, {32767, 255},
    };
    for (const auto& c : cases) {
        SetSceneSpeed(c.in);
        EXPECT_EQ(GetSceneSpeed(), c.stored) << c.in;
    }
    SCENEHEADER rec{};
    rec.nSpeed = 300;
    SetSceneHeader(&rec);
    // Installing a whole record skips the limit, so code that reads the speed must cope with
    // values outside 0..255.
    EXPECT_EQ(GetSceneSpeed(), 300);
}

TEST(SceneRecord, BeepFlagKeepsItsSign) {
    const struct { WORD in; SHORT out; } cases[] = {
        {0, 0}, {1, 1}, {0x7F, 0x7F}, {0x80, -128}, {0xFF, -1}, {0x100, 0}, {0x1234, 0x34},
    };
    for (const auto& c : cases) {
        // Only the low byte is kept and then sign-extended: 0x100 becomes 0, and 0x80 becomes
        // -128. Callers should test for nonzero, not for a positive value.
        SetSceneBeep(c.in);
        EXPECT_EQ(GetSceneBeep(), c.out) << c.in;
    }
}

TEST(SceneRecord, RopCodesAndTheirLimit) {
    EXPECT_EQ(RopTable[0], 0x00CC0020u);
    EXPECT_EQ(RopTable[1], 0x00660046u);
    EXPECT_EQ(RopTable[2], 0x00CC0020u);
    EXPECT_EQ(RopTable[3], 0x00440328u);
    const struct { SHORT nRop; DWORD code; } cases[] = {
        {0, SRCCOPY}, {1, SRCINVERT}, {2, SRCCOPY}, {3, SRCERASE},
        // Only a scene file brings these; the table is never read beyond its end.
        {4, SRCCOPY}, {-1, SRCCOPY}, {1000, SRCCOPY}, {-32768, SRCCOPY},
    };
    for (const auto& c : cases) {
        SetSceneRop(c.nRop);
        // The odd number itself is stored unchanged; the fall-back to SRCCOPY happens only when
        // the code is looked up.
        EXPECT_EQ(GetSceneRop(), c.nRop);
        EXPECT_EQ(GetSceneRopCode(), c.code) << c.nRop;
    }
}

TEST(Random, GeneratorTakesBits16To30OfTheState) {
    SeedRandomGenerator(0);
    DWORD state = 0;
    for (int i = 0; i < 100; i++) {
        // The state steps before it is read and wraps modulo 2^32. From seed 0 the states 1 and
        // 22695478 give the values 0 and 346.
        state = state * 22695477u + 1;
        EXPECT_EQ(NextRandom(), (SHORT)((state >> 16) & 0x7FFF));
    }
}

TEST(Random, RandomBelowStaysInRange) {
    SeedRandomGenerator(1234);
    const SHORT bounds[] = {1, 8, 255};
    for (SHORT n : bounds) {
        std::set<SHORT> seen;
        for (int i = 0; i < 20000; i++) {
            SHORT r = RandomBelow(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            seen.insert(r);
        }
        EXPECT_EQ((int)seen.size(), n) << "every value of 0.." << n - 1 << " comes up";
    }
    // The extremes of the generator.
    FindSeed([](SHORT r) { return r == 32767; });
    // This fits scaling by n / 32768: 32767 * 255 / 32768 truncates to 254, while a remainder
    // would give 127.
    EXPECT_EQ(RandomBelow(255), 254);
    FindSeed([](SHORT r) { return r == 0; });
    EXPECT_EQ(RandomBelow(255), 0);
}

TEST(SceneDefaults, StayInTheirRanges) {
    for (DWORD seed = 0; seed < 3000; seed += 7) {
        SeedRandomGenerator((WORD)seed);
        SetDefaultScene();
        SCENEHEADER s;
        GetSceneHeader(&s);
        ASSERT_GE(s.cx, 1);
        ASSERT_LE(s.cx, 50);
        // The height is half the width, rounded down, plus 1 to cx: a width of 50 allows 26 to 75.
        ASSERT_GE(s.cy, s.cx / 2 + 1);
        ASSERT_LE(s.cy, s.cx / 2 + s.cx);
        ASSERT_GE(s.dx, 1);
        ASSERT_LE(s.dx, s.cx);
        ASSERT_GE(s.dy, 1);
        ASSERT_LE(s.dy, s.cy);
        ASSERT_EQ(s.nPoints, s.cx * s.cy);
        ASSERT_EQ(s.x, 0);
        ASSERT_EQ(s.y, 0);
        ASSERT_EQ(s.dwInterval, 5000u);
        ASSERT_EQ(s.nSpeed, 255);
        ASSERT_EQ(s.nRop, 1);
        ASSERT_EQ(s.bBeep, 0);
        ASSERT_EQ(s.wMagic, 0);
        ASSERT_EQ(s.fKeepPlacement, 0);
        ASSERT_EQ(s.wp.length, 22);
        ASSERT_EQ(s.wp.flags, 0);
        ASSERT_EQ(s.wp.rcNormalPosition.bottom, 0);
    }
}

TEST(SceneDefaults, SmallestSpriteIsOnePixel) {
    // A first value below 656 makes RandomBelow(50) 0, so cx = 1.
    FindSeed([](SHORT r) { return r < 656; });
    SetDefaultScene();
    SCENEGEOMETRY g;
    GetSceneGeometry(&g);
    EXPECT_EQ(g.cx, 1);
    EXPECT_EQ(g.cy, 1);
    EXPECT_EQ(g.dx, 1);
    EXPECT_EQ(g.dy, 1);
    EXPECT_EQ(g.nPoints, 1);
}

}  // namespace

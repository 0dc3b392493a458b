// The stored form of the password and the check of a typed one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/password.h"
#include "settings/settings.h"

namespace {

std::string Encoded(std::string text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    EncodePassword(buffer.data());
    return std::string(buffer.data());
}

TEST(PasswordTest, StorableBytes) {
    int storable = 0;
    for (int b = 0; b < 256; ++b) storable += IsStorableChar(BYTE(b)) ? 1 : 0;
    EXPECT_EQ(storable, 189);
    const struct { BYTE b; bool storable; } edges[] = {
        {0x00, false}, {0x20, false}, {0x21, true}, {0x3C, true}, {0x3D, false}, {0x3E, true},
        {0x5A, true},  {0x5B, false}, {0x5C, true}, {0x5D, false}, {0x5E, true}, {0x7E, true},
        {0x7F, false}, {0x90, false}, {0x91, true}, {0x92, true},  {0x93, false}, {0x9F, false},
        {0xA0, true},  {0xFF, true},
    };
    for (const auto& e : edges) EXPECT_EQ(bool(IsStorableChar(e.b)), e.storable) << int(e.b);
}

TEST(PasswordTest, XorIsSkippedWhenTheResultIsNotStorable) {
    BYTE x = 'A';
    XorIfStorable(0x7C, &x);  // 'A' ^ 0x7C = '=' is not storable
    EXPECT_EQ(x, 'A');
    XorIfStorable(0x101, &x);  // only the low 8 bits of the key count
    EXPECT_EQ(x, '@');
    x = ' ';  // an unstorable byte still changes when the result is storable
    XorIfStorable(1, &x);
    EXPECT_EQ(x, '!');
}

// Stored forms worked out by hand from the scrambling steps with filler 'L'.
TEST(PasswordTest, StoredForms) {
    const struct { const char* typed; const char* stored; } cases[] = {
        {"", ""},
        {"a", "@"},      // 'A'^1 = '@'; '@'^'L' = 0x0C is skipped; no backward pass
        {" ", "m"},      // a space changes at the first storable step
        {"ab", "AC"},
        {"password", "PAYXSORC"},
        {"Hello World", "HELLOY94Ojj"},
        {"abcdefghijklmnopqrs", "ABCDEFG\\IJKLMPOPQRA"},
        {"\xE9t\xE9", "\xF0U\xA7"},
        {"\xC9t\xC9", "\xC9T\xCB"},
        {"[=]", "Xet"},
        {"\x7F\x91", "\xDD\xEE"},
        {"zz", "ZY"},
    };
    for (const auto& c : cases) EXPECT_EQ(Encoded(c.typed), c.stored) << "typed \"" << c.typed << '"';
}

TEST(PasswordTest, CaseFoldingCoversOnlyAToZ) {
    for (char c = 'a'; c <= 'z'; ++c) {
        std::string lower = std::string("x") + c + "9" + c;
        std::string upper = lower;
        for (char& u : upper)
            if (u >= 'a' && u <= 'z') u = char(u - 'a' + 'A');
        EXPECT_EQ(Encoded(lower), Encoded(upper)) << lower;
    }
    EXPECT_NE(Encoded("caf\xE9"), Encoded("CAF\xC9"));  // accented letters keep their case
}

TEST(PasswordTest, StorableTextStaysStorableAndKeepsItsLength) {
    std::string storable;
    for (int b = 1; b < 256; ++b)
        if (IsStorableChar(BYTE(b))) storable += char(b);
    for (char a : storable)
        for (char b : storable) {
            std::string out = Encoded(std::string{a, b, a});
            ASSERT_EQ(out.size(), 3u);
            for (char o : out) ASSERT_TRUE(IsStorableChar(BYTE(o))) << int(BYTE(a)) << ' ' << int(BYTE(b));
        }
    // Any text of any length keeps its length: no byte ever becomes zero.
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    EXPECT_EQ(Encoded(all).size(), all.size());
}

TEST(PasswordTest, CheckScramblesComparesAndClears) {
    const struct { const char* stored; const char* typed; bool match; } cases[] = {
        {"PAYXSORC", "PassWord", true},
        {"PAYXSORC", "passwor", false},
        {"PAYXSORC", "", false},
        {"", "", true},       // no stored password: only an empty entry matches
        {"", "a", false},
    };
    for (const auto& c : cases) {
        strcpy(szPassword, c.stored);
        char typed[PASSWORD_BUFFER];
        memset(typed, 'Z', sizeof typed);
        strcpy(typed, c.typed);
        EXPECT_EQ(bool(CheckTypedPassword(typed, sizeof typed)), c.match) << c.typed;
        for (char t : typed) ASSERT_EQ(t, 0) << "the typed text is cleared";
    }
}

}  // namespace

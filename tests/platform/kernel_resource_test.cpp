// The module's resources: finding them by type and name, and the dialog
// templates the saver's resource script gives, item by item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialog_template.h"
#include "kernel/resource.h"
#include "settings/dlgids.h"
#include "winapi.h"

namespace {

using lv::platform::DialogTemplate;

// Checks resource lookup, dialog template parsing and resource file parsing, first on the
// program's own resources and then on bytes built by hand. LoadTemplate takes a name through find,
// load, lock and parse, and the table test compares the result field by field with the expected
// dialogs. The damage test cuts and alters a real template in memory. ResFile and Entry assemble
// small resource files, so that the sizes written in them can be made to disagree with the data
// present.
DialogTemplate LoadTemplate(const char* name) {
    HRSRC r = FindResource(nullptr, name, RT_DIALOG);
    EXPECT_NE(r, nullptr) << name;
    DialogTemplate t;
    // EXPECT_NE records a failure but does not return, so a missing resource has to leave here
    // before a null handle is loaded. The caller then gets a template that was never filled in.
    if (!r) return t;
    HGLOBAL h = LoadResource(nullptr, r);
    const void* p = LockResource(h);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(lv::platform::ParseDialogTemplate(static_cast<const uint8_t*>(p), SizeofResource(nullptr, r), &t));
    FreeResource(h);
    return t;
}

TEST(ResourceTest, FoundByTypeAndName) {
    EXPECT_NE(FindResource(nullptr, "GetPassDlg", RT_DIALOG), nullptr);
    // Both spellings must give the same handle, not just two that are non-null: case plays no part
    // in the match.
    EXPECT_EQ(FindResource(nullptr, "getpassdlg", RT_DIALOG), FindResource(nullptr, "GETPASSDLG", RT_DIALOG));
    // RT_DIALOG is the integer type 5. An integer type can also be written as a string of "#" and
    // decimal digits, so MAKEINTRESOURCE(5) and "#5" must lead to the same resource.
    EXPECT_EQ(FindResource(nullptr, "GetPassDlg", MAKEINTRESOURCE(5)), FindResource(nullptr, "GetPassDlg", "#5"));
    EXPECT_EQ(FindResource(nullptr, "GetPassDlg", RT_STRING), nullptr);
    // One letter short here and one letter long on the next line: the whole name has to match, not
    // a prefix in either direction.
    EXPECT_EQ(FindResource(nullptr, "GetPassDl", RT_DIALOG), nullptr);
    EXPECT_EQ(FindResource(nullptr, "GetPassDlgX", RT_DIALOG), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), RT_DIALOG), nullptr);
    // A "#" with no digits after it is no number and must find nothing, as must the null name
    // below.
    EXPECT_EQ(FindResource(nullptr, "#", RT_DIALOG), nullptr);
    EXPECT_EQ(FindResource(nullptr, nullptr, RT_DIALOG), nullptr);
    for (const char* name : {"BadPassDlg", "ChgPassDlg", "SetupDlg"})
        EXPECT_NE(FindResource(nullptr, name, RT_DIALOG), nullptr) << name;

    HRSRC r = FindResource(nullptr, "SetupDlg", RT_DIALOG);
    EXPECT_GT(SizeofResource(nullptr, r), 100u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

// One expected control, its fields in the order the tables below fill them. An id of 0xFFFF marks
// the labels and group boxes that have no id of their own.
struct Item {
    const char* cls;
    WORD id;
    const char* text;
    SHORT x, y, cx, cy;
    DWORD style;
};

// Styles are compared as whole values, so each constant must hold every bit the template gives.
// SS_LEFT, ES_LEFT and BS_PUSHBUTTON are zero and add nothing to the value; they only name the
// kind of control.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLText = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kEdit = kChild | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_PASSWORD;
constexpr DWORD kDefButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kIcon = kChild | SS_ICON;
// BS_CHECKBOX, unlike BS_AUTOCHECKBOX, does not flip its mark when clicked; the dialog procedure
// has to do that.
constexpr DWORD kCheck = kChild | BS_CHECKBOX | WS_GROUP | WS_TABSTOP;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
// DS_SETFONT says that a point size and a face name follow the caption in the template, which is
// why the test can expect both for each dialog.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

struct Expected {
    const char* name;
    const char* caption;
    SHORT x, y, cx, cy;
    std::vector<Item> items;
};

TEST(ResourceTest, DialogTemplatesMatchTheirTables) {
    const Expected dialogs[] = {
        {"BadPassDlg", "Lumivar", 8, 16, 174, 79, {
            {"Static", 0xFFFF, "Incorrect password;\n\nCheck your screen saver password and try again.", 40, 3, 125, 40, kLText},
            {"Button", IDOK, "OK", 70, 50, 40, 14, kDefButton},
            {"Static", IDC_BADPASS_ICON, "", 3, 3, 18, 20, kIcon},
        }},
        {"GetPassDlg", "Lumivar", 90, 100, 170, 96, {
            {"Static", 0xFFFF, "The screen saver you are using is password protected.  You must type in the screen "
                               "saver password to turn off the screen saver.", 31, 3, 140, 40, kLText},
            {"Static", 0xFFFF, "Password:", 31, 45, 40, 14, kLText},
            {"Edit", IDC_PASSWORD, "", 71, 45, 80, 14, kEdit},
            {"Button", IDOK, "OK", 31, 66, 40, 14, kDefButton},
            {"Button", IDCANCEL, "Cancel", 111, 66, 40, 14, kButton},
            {"Static", IDC_GETPASS_ICON, "", 3, 3, 18, 20, kIcon},
        }},
        {"ChgPassDlg", "Change Password", 8, 16, 174, 79, {
            {"Static", 104, "&Old Password:", 4, 3, 80, 14, kLText},
            {"Edit", 101, "", 84, 3, 80, 14, kEdit},
            {"Static", 105, "&New Password:", 4, 21, 80, 14, kLText},
            {"Edit", 102, "", 84, 21, 80, 14, kEdit},
            {"Static", 106, "&Retype New Password:", 4, 39, 80, 14, kLText},
            {"Edit", 103, "", 84, 39, 80, 14, kEdit},
            {"Button", IDOK, "OK", 4, 59, 40, 14, kDefButton},
            {"Button", 998, "&Help", 64, 59, 40, 14, kButton},
            {"Button", IDCANCEL, "Cancel", 124, 59, 40, 14, kButton},
        }},
        {"SetupDlg", "Lumivar Screen Saver Setup", 70, 90, 230, 88, {
            {"Button", 0xFFFF, "Image Options", 11, 9, 150, 30, kGroup},
            {"Button", 110, "&Random Image", 15, 21, 80, 14, kCheck},
            {"Button", 111, "Select &Image...", 97, 21, 58, 14, kButton | WS_DISABLED | WS_GROUP},
            {"Button", 0xFFFF, "Password Options", 11, 48, 150, 30, kGroup},
            {"Button", 108, "&Password Protected", 15, 60, 80, 14, kCheck},
            {"Button", 109, "&Set Password...", 97, 60, 58, 14, kButton | WS_DISABLED | WS_GROUP},
            {"Button", IDOK, "OK", 178, 10, 40, 14, kDefButton},
            {"Button", IDCANCEL, "&Cancel", 178, 32, 40, 14, kButton},
            {"Button", 998, "&Help", 178, 54, 40, 14, kButton},
        }},
    };
    for (const Expected& d : dialogs) {
        SCOPED_TRACE(d.name);
        DialogTemplate t = LoadTemplate(d.name);
        EXPECT_EQ(t.style, kDialog);
        EXPECT_EQ(t.caption, d.caption);
        EXPECT_EQ(t.x, d.x);
        EXPECT_EQ(t.y, d.y);
        EXPECT_EQ(t.cx, d.cx);
        EXPECT_EQ(t.cy, d.cy);
        EXPECT_EQ(t.pointSize, 8);
        EXPECT_EQ(t.faceName, "MS Sans Serif");
        EXPECT_EQ(t.menu.number, 0);
        EXPECT_EQ(t.menu.text, "");
        EXPECT_EQ(t.windowClass.text, "");
        // An ASSERT, because the loop below indexes t.items by the length of the expected list;
        // with fewer parsed items it would read past the end.
        ASSERT_EQ(t.items.size(), d.items.size());
        for (size_t i = 0; i < d.items.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& got = t.items[i];
            const Item& want = d.items[i];
            EXPECT_EQ(got.className, want.cls);
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.text.text, want.text);
            // A template's text can be a string or a resource number. Zero here, together with the
            // text check above, shows that it was read as a string, even where that string is
            // empty.
            EXPECT_EQ(got.text.number, 0);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
            EXPECT_EQ(got.style, want.style) << std::hex << got.style << " " << want.style;
            EXPECT_EQ(got.exStyle, 0u);
            EXPECT_TRUE(got.creationData.empty());
        }
    }
}

TEST(ResourceTest, DamagedFilesAndTemplatesAreRefusedWithoutReadingPastThem) {
    HRSRC r = FindResource(nullptr, "GetPassDlg", RT_DIALOG);
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, r)));
    DWORD size = SizeofResource(nullptr, r);
    // Every truncation of a template is refused; the copy is exactly as long
    // as the truncation, so a read past it is caught by the sanitizers.
    for (DWORD n = 0; n < size; ++n) {
        // At n = 0 the parser gets a size of zero. The loop passes only if the parser needs each
        // byte that SizeofResource counts; one counted byte it could do without would make the
        // longest cut succeed.
        std::vector<uint8_t> cut(p, p + n);
        DialogTemplate t;
        EXPECT_FALSE(lv::platform::ParseDialogTemplate(cut.data(), cut.size(), &t)) << n;
    }
    // The uncut copy has to parse first, or the refusal after the edit below would prove nothing
    // about the edit.
    DialogTemplate whole;
    std::vector<uint8_t> copy(p, p + size);
    EXPECT_TRUE(lv::platform::ParseDialogTemplate(copy.data(), copy.size(), &whole));
    // An item count larger than the items there is refused.
    copy[8] = 0xFF;
    // The item count is the word at offset 8, after two 4-byte style fields. This template has six
    // items, so setting the low byte to 0xFF makes it claim 255.
    EXPECT_FALSE(lv::platform::ParseDialogTemplate(copy.data(), copy.size(), &whole));
    // A string that never ends is refused.
    std::vector<uint8_t> open(18 + 6, 'A');
    // The fixed header takes 18 bytes: two 4-byte styles, a 2-byte count and four 2-byte
    // coordinates. With those zero, the six remaining 'A' bytes are read as the menu name: three
    // characters of 0x4141, which is neither the empty mark 0 nor the number mark 0xFFFF, and no
    // terminator.
    std::memset(open.data(), 0, 18);
    EXPECT_FALSE(lv::platform::ParseDialogTemplate(open.data(), open.size(), &whole));
}

// A small resource file built by hand: the empty marker, then entries.
std::vector<uint8_t> ResFile(const std::vector<std::vector<uint8_t>>& entries) {
    // The marker is an entry with no data and a header of 0x20 bytes, padded with zeros to that
    // length, so the first real entry starts at offset 32.
    std::vector<uint8_t> f = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    f.resize(0x20, 0);
    for (const auto& e : entries) f.insert(f.end(), e.begin(), e.end());
    return f;
}

// Builds one entry: two sizes, type, name, fixed fields, data. For "ONE" with three bytes, 8 + 4 +
// 8 + 16 gives a header of 36; the data brings it to 39 and padding to 40. A claimedSize other
// than the default is written in place of the true data size, to make an entry that lies.
std::vector<uint8_t> Entry(uint16_t type, const std::u16string& name, const std::vector<uint8_t>& data,
                           uint32_t claimedSize = 0xFFFFFFFF) {
    std::vector<uint8_t> h;
    h.reserve(256);
    // Room for the data size and header size, filled in below once the length of the name and its
    // padding is known.
    h.resize(8);
    auto word = [&](uint16_t w) { h.insert(h.end(), {uint8_t(w), uint8_t(w >> 8)}); };
    word(0xFFFF);
    word(type);
    for (char16_t c : name) word(uint16_t(c));
    word(0);
    while (h.size() % 4) h.push_back(0);
    h.resize(h.size() + 16, 0);
    uint32_t ds = claimedSize == 0xFFFFFFFF ? uint32_t(data.size()) : claimedSize;
    uint32_t hs = uint32_t(h.size());
    for (int i = 0; i < 4; ++i) {
        h[size_t(i)] = uint8_t(ds >> (8 * i));
        h[size_t(4 + i)] = uint8_t(hs >> (8 * i));
    }
    // The data's padding comes after the sizes are written and is counted in neither, so a reader
    // has to round up to 4 bytes to reach the next entry.
    h.insert(h.end(), data.begin(), data.end());
    while (h.size() % 4) h.push_back(0);
    return h;
}

TEST(ResourceTest, ResourceFileEntriesAreBoundsChecked) {
    std::vector<uint8_t> good = ResFile({Entry(10, u"ONE", {1, 2, 3}), Entry(10, u"Tw\u00e9", {4})});
    auto entries = lv::platform::ParseResourceFile(good.data(), good.size());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name.text, "ONE");
    EXPECT_EQ(entries[0].size, 3u);
    EXPECT_EQ(entries[0].data[2], 3);
    // The name comes back in upper case, but only its ASCII letters change: "w" becomes "W", while
    // U+00E9 becomes the single byte 0xE9 and keeps its lower-case form.
    EXPECT_EQ(entries[1].name.text, "TW\xE9");
    EXPECT_EQ(entries[1].type.number, 10);

    // A data size running past the end stops the reading at that entry.
    std::vector<uint8_t> lying = ResFile({Entry(10, u"ONE", {1, 2, 3}), Entry(10, u"TWO", {4}, 4000)});
    // The second entry claims 4000 bytes in a file of 112, so it is dropped, while the sound entry
    // before it is kept.
    EXPECT_EQ(lv::platform::ParseResourceFile(lying.data(), lying.size()).size(), 1u);
    // Every truncation gives at most the entries wholly inside it.
    for (size_t n = 0; n <= good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        auto got = lv::platform::ParseResourceFile(cut.data(), cut.size());
        // The comparison takes each entry's data as a pointer into cut, so cut has to live as long
        // as got.
        for (const auto& e : got) EXPECT_LE(e.data + e.size, cut.data() + cut.size());
    }
    EXPECT_TRUE(lv::platform::ParseResourceFile(nullptr, 100).empty());
}

}  // namespace

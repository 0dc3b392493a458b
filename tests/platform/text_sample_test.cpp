// A sample of the period look: unsmoothed 8-point text on the grey dialog face,
// the & underlines, a focus rectangle and the system icons, compared with a
// stored picture (checked by eye before it was stored). Set
// LUMIVAR_UPDATE_GOLDEN=1 to write the picture again after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/offscreen/png_writer.h"
#include "support/golden.h"
#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

void DrawSample() {
    HDC dc = GetDC(nullptr);
    RECT all{0, 0, 320, 160};
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &all, face);
    DeleteObject(face);

    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOut(dc, 50, 8, "Password:", 9);
    RECT prompt{50, 24, 230, 80};
    DrawText(dc, "The screen saver you are using is password protected.  You must type in the screen saver "
                 "password to turn off the screen saver.", -1, &prompt, DT_WORDBREAK);
    RECT notice{50, 84, 230, 100};
    DrawText(dc, "The password is not correct.", -1, &notice, DT_LEFT);

    // Push-button faces: centred labels with their access keys underlined.
    const char* labels[] = {"&OK", "Cancel", "&Help", "Select &Image..."};
    const SHORT widths[] = {56, 56, 56, 84};
    RECT button{50, 100, 110, 123};
    for (int i = 0; i < 4; ++i) {
        const char* label = labels[i];
        button.right = SHORT(button.left + widths[i]);
        FrameRect(dc, &button, (HBRUSH)GetStockObject(BLACK_BRUSH));
        RECT inside{SHORT(button.left + 1), SHORT(button.top + 1), SHORT(button.right - 1), SHORT(button.bottom - 1)};
        if (i == 0) {  // the default button's heavier border
            FrameRect(dc, &inside, (HBRUSH)GetStockObject(BLACK_BRUSH));
            inside = RECT{SHORT(inside.left + 1), SHORT(inside.top + 1), SHORT(inside.right - 1), SHORT(inside.bottom - 1)};
        }
        DrawEdge(dc, &inside, EDGE_RAISED, BF_RECT | BF_ADJUST);
        DrawText(dc, label, -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        button.left = SHORT(button.right + 4);
    }
    RECT focus{55, 105, 101, 118};
    DrawFocusRect(dc, &focus);
    // A sunken edit field with a masked password.
    RECT field{120, 134, 200, 150};
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &field, white);
    DeleteObject(white);
    TextOut(dc, field.left + 2, field.top + 1, "******", 6);

    // The system font, and grey text as disabled controls show it.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TextOut(dc, 50, 132, "Lumivar", 7);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(128, 128, 128));
    TextOut(dc, 210, 134, "&New Pass", 9);

    LPCSTR icons[] = {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION, IDI_APPLICATION};
    for (int i = 0; i < 5; ++i) DrawIcon(dc, 8 + (i / 4) * 272, 4 + (i % 4) * 38, LoadIcon(nullptr, icons[i]));
    ReleaseDC(nullptr, dc);
}

lvtest::Picture Snapshot(bool truecolor, const std::string& path) {
    lvtest::PlatformOptions o;
    o.width = 320;
    o.height = 160;
    o.truecolor = truecolor;
    lvtest::StartPlatform(o);
    DrawSample();
    std::string error;
    EXPECT_TRUE(lv::host::WritePng(lv::platform::CurrentFrame(false), path, &error)) << error;
    lvtest::StopPlatform();
    lvtest::Picture p;
    EXPECT_TRUE(lvtest::ReadPicture(path, &p));
    return p;
}

TEST(TextSampleTest, LooksAsStoredInBothDisplayModes) {
    std::string dir = lvtest::MakeTempDir();
    lvtest::Picture palette = Snapshot(false, dir + "/palette.png");
    lvtest::Picture truecolor = Snapshot(true, dir + "/truecolor.png");
    // The same picture on both displays, but for the focus rectangle, which
    // inverts pixel values: a palette index on one, a colour on the other.
    ASSERT_EQ(palette.rgb.size(), truecolor.rgb.size());
    int outside = 0;
    for (int y = 0; y < palette.height; ++y)
        for (int x = 0; x < palette.width; ++x) {
            bool onFocus = x >= 55 && x < 101 && y >= 105 && y < 118 && (x == 55 || x == 100 || y == 105 || y == 117);
            if (!onFocus && palette.At(x, y) != truecolor.At(x, y)) ++outside;
        }
    EXPECT_EQ(outside, 0);
    std::string golden = std::string(LUMIVAR_SOURCE_DIR) + "/tests/platform/golden/text_sample.png";
    lvtest::ExpectSameAsGolden(dir + "/palette.png", golden);
}

}  // namespace

// Modal loops, one inside the other: a dialog too deep for its own messages to
// be sent is refused rather than left to spin, and a run that sits in modal
// loops, nested or not, still ends at the offscreen time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dialog_template_builder.h"
#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

int g_depth = 0;       // dialogs open, one inside the other
int g_deepest = 0;
int g_refusedAt = 0;   // the depth at which DialogBox refused to open one more
std::vector<uint8_t> g_template;

// Each dialog opens another inside its own loop, until DialogBox refuses one;
// then each ends, or, with g_sit, the innermost waits for ever.
bool g_sit = false;
BOOL NestingProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        g_deepest = std::max(g_deepest, ++g_depth);
        PostMessage(dialog, WM_USER, 0, 0);
        return TRUE;
    case WM_USER: {
        const int result = DialogBoxIndirectParam(lvtest::Instance(), g_template.data(), DWORD(g_template.size()),
                                                  dialog, NestingProc, 0);
        if (result == -1) {
            if (!g_refusedAt) g_refusedAt = g_depth;
            if (g_sit) return TRUE;
        }
        --g_depth;
        EndDialog(dialog, 1);
        return TRUE;
    }
    default: return FALSE;
    }
}

int OpenNestedDialogs() {
    dlgtest::TemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 4, 4, 60, 30, "Nested");
    t.Item("Button", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 8, 40, 14);
    g_template = t.Bytes();
    return DialogBoxIndirectParam(lvtest::Instance(), g_template.data(), DWORD(g_template.size()), nullptr, NestingProc,
                                  0);
}

TEST(ModalLoops, DialogsNestedTooDeepToServeAreRefusedAndTheOthersEnd) {
    lvtest::PlatformOptions o;
    o.width = 160;
    o.height = 120;
    lvtest::StartPlatform(o);
    // A dialog so deep that its own paint could not be sent would take that paint
    // for ever; DialogBox fails for it instead, and every dialog outside it ends.
    EXPECT_EQ(OpenNestedDialogs(), 1);
    EXPECT_GT(g_refusedAt, 100);
    EXPECT_EQ(g_deepest, g_refusedAt);
    EXPECT_EQ(g_depth, 0);
    EXPECT_EQ(lv::platform::P().modalDepth, 0);
    lvtest::StopPlatform();
}

TEST(ModalLoopsDeathTest, ARunSittingInModalLoopsEndsAtTheTimeLimit) {
    // One dialog, and dialogs nested as deep as they go: either way the offscreen
    // run stops at its limit of virtual time, with its message and exit code 3.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "one dialog");
        EXPECT_EXIT(
            {
                lvtest::PlatformOptions o;
                o.width = 160;
                o.height = 120;
                o.timeLimitMs = 2000;
                o.stepRate = 500;
                lvtest::StartPlatform(o);
                g_sit = true;
                if (nested) {
                    OpenNestedDialogs();
                } else {
                    dlgtest::TemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 4, 4, 60, 30, "Sit");
                    t.Item("Button", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 8, 40, 14);
                    g_template = t.Bytes();
                    DialogBoxIndirectParam(lvtest::Instance(), g_template.data(), DWORD(g_template.size()), nullptr,
                                           [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }, 0);
                }
                std::exit(7);
            },
            ::testing::ExitedWithCode(3), "LUMIVAR_TIME_LIMIT");
    }
}

}  // namespace

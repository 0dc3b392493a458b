// The entry point's mode, the saver window's messages and the end request, the
// choice of scene, and the teardown.
#include <cstring>
#include <filesystem>
#include <string>

#include "image/dib.h"
#include "palette/sprite.h"
#include "scene/motion.h"
#include "scene/scene.h"
#include "settings/password.h"
#include "host/offscreen/offscreen.h"
#include "shell/saver_fixture.h"

namespace {

// Calls SCREENSAVERPROC directly and reads the outcome from the message queue: a request to end
// the run shows as a posted WM_DESTROY, which Pump leaves waiting and TakeDestroy takes off.
class ShellTest : public SaverTest {
protected:
    // True when a WM_DESTROY waits in the queue; takes it off.
    bool TakeDestroy() {
        MSG msg;
        // The message is compared as well because PeekMessage can hand back a pending WM_QUIT
        // whatever range is asked for.
        return PeekMessage(&msg, hwnd, WM_DESTROY, WM_DESTROY, PM_REMOVE) && msg.message == WM_DESTROY;
    }
    // Run mode on a fresh window with the given control.ini.
    // The script answers any dialog the run opens.
    void StartRun(const std::string& ini = "", const std::string& script = "") {
        // Start has to come first: it sets windowsDir, where WriteControlIni writes, and the
        // screen size with which the window is made.
        Start({.width = 160, .height = 120, .script = script});
        if (!ini.empty()) WriteControlIni(ini);
        // A fixed seed and the default scene are set before the window is made, so that a test
        // does not depend on what an earlier one left behind.
        SeedRandomGenerator(3);
        SetDefaultScene();
        CreateSaverWindow();
        Pump();
        // Drops end requests left over from the start, so that the first TakeDestroy in a test
        // answers for that test's own message.
        while (TakeDestroy()) {
        }
        // The cursor's place after the start is the reference for the mouse cases: a WM_MOUSEMOVE
        // to exactly this point does not count as movement.
        GetCursorPos(&rest);
    }
    POINT rest{};
};

// The mode comes from the first two characters of the command line only.
TEST_F(ShellTest, CommandLineSelectsTheMode) {
    // The match is exact: an upper-case C or a leading space gives run mode, and so does a line of
    // fewer than two characters.
    const struct { const char* line; WORD configure; } cases[] = {
        {"/c", 1}, {"-c", 1}, {"/c 1234", 1}, {"-cabc", 1},
        {"/C", 0}, {"-C", 0}, {" /c", 0}, {"", 0}, {"/", 0}, {"-", 0}, {"c", 0}, {"/s", 0},
        {"/p 123", 0}, {"-root", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("command line \"") + c.line + "\"");
        Start({160, 120});
        fConfigure = 0;
        // Starting from idle makes the state tell the modes apart: a run has to reach STATE_BUILD
        // by itself, while configure mode must leave it idle.
        SetDisplayState(STATE_IDLE);
        // The run would go on until the window asks to quit; a quit posted
        // beforehand comes once the queue has been handled.
        PostQuitMessage(42);
        // WinMain takes a writable string, so the literal is copied; the longest line here has 7
        // characters.
        char line[32];
        strcpy(line, c.line);
        int code = WinMain(lvtest::Instance(), 0, line, SW_SHOW);
        EXPECT_EQ(fConfigure, c.configure);
        EXPECT_EQ(cxScreen, 160);
        EXPECT_EQ(cyScreen, 120);
        // In configure mode the window's own WM_DESTROY is handled while the quit with 42 still
        // waits, and its code 0 is the one returned. In run mode nothing else ends the loop, so 42
        // comes through.
        if (c.configure) {
            EXPECT_EQ(code, 0) << "the posted WM_DESTROY quits with 0";
            EXPECT_EQ(GetDisplayState(), STATE_IDLE);
        } else {
            EXPECT_EQ(code, 42);
            EXPECT_EQ(GetDisplayState(), STATE_BUILD);
        }
    }
}

TEST_F(ShellTest, RunWindowCoversTheScreen) {
    StartRun();
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 120);
    // No idle step has run yet, so the screen is still black although the state is already
    // STATE_BUILD.
    EXPECT_EQ(CountLit(0, 0, 160, 120), 0);
    EXPECT_EQ(GetDisplayState(), STATE_BUILD);
}

// Which messages end an unprotected run, and what each returns.
TEST_F(ShellTest, MessagesThatEndTheRun) {
    StartRun();
    const LPARAM atRest = MAKELPARAM(rest.x, rest.y);
    // One pixel along either axis is enough to end the run. Of the activation messages, those with
    // wParam 0, the loss of activation, end it, and a gain does not.
    const struct { UINT msg; WPARAM wParam; LPARAM lParam; bool ends; } cases[] = {
        {WM_MOUSEMOVE, 0, atRest, false},
        {WM_MOUSEMOVE, 0, MAKELPARAM(rest.x + 1, rest.y), true},
        {WM_MOUSEMOVE, 0, MAKELPARAM(rest.x, rest.y - 1), true},
        {WM_KEYDOWN, 'A', 0, true},
        {WM_SYSKEYDOWN, VK_MENU, 0, true},
        {WM_LBUTTONDOWN, 0, atRest, true},
        {WM_RBUTTONDOWN, 0, atRest, true},
        {WM_MBUTTONDOWN, 0, atRest, true},
        {WM_KEYUP, 'A', 0, false},
        {WM_CHAR, 'a', 0, false},
        {WM_LBUTTONUP, 0, atRest, false},
        {WM_ACTIVATE, WA_ACTIVE, 0, false},
        {WM_ACTIVATEAPP, 1, 0, false},
        {WM_NCACTIVATE, 1, 0, false},
        {WM_ACTIVATE, WA_INACTIVE, 0, true},
        {WM_ACTIVATEAPP, 0, 0, true},
        {WM_NCACTIVATE, 0, 0, true},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 0, false},
        {WM_SYSCOMMAND, SC_CLOSE, 0, false},
    };
    // One window serves the whole table, because ending a run only posts a message and TakeDestroy
    // removes it before the next case.
    for (const auto& c : cases) {
        LRESULT r = SCREENSAVERPROC(hwnd, c.msg, c.wParam, c.lParam);
        EXPECT_EQ(TakeDestroy(), c.ends) << "message " << std::hex << c.msg << " wParam " << c.wParam;
        if (c.ends) {
            EXPECT_EQ(r, 0);
        }
        EXPECT_FALSE(TakeDestroy()) << "one WM_DESTROY per request";
    }
    EXPECT_TRUE(IsWindow(hwnd)) << "the saver never destroys its window itself";
}

TEST_F(ShellTest, SwallowedSystemCommandsReturnZero) {
    StartRun();
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    // The default handling of SC_CLOSE would lead to the window's destruction, so what is queued
    // is handled before the window, the state and the absence of a quit are checked.
    Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetDisplayState(), STATE_BUILD);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE) && msg.message == WM_QUIT);
}

// With protection on, the loss of activation ends nothing; input asks for the
// password: a cancelled prompt goes on from where the cursor is, the right
// password ends the run.
TEST_F(ShellTest, ProtectedRunAsksForThePassword) {
    // EncodePassword works in place, so the password sits in a writable array, whose encoded text
    // then goes into control.ini.
    char stored[20] = "secret";
    EncodePassword(stored);
    // The protection flag stands in the saver's own section, the password in the shared one. The
    // script's first event cancels the first prompt; the other three move the mouse and answer the
    // second.
    StartRun(std::string("[ScreenSaver.Lumivar]\nPWProtected=1\n[ScreenSaver]\nPassword=") + stored + "\n",
             "100 key Escape\n200 move 40 30\n300 text Secret\n400 key Enter\n");
    for (UINT msg : {(UINT)WM_ACTIVATE, (UINT)WM_ACTIVATEAPP, (UINT)WM_NCACTIVATE}) {
        SCREENSAVERPROC(hwnd, msg, 0, 0);
        EXPECT_FALSE(TakeDestroy()) << msg;
    }
    // The prompt, cancelled by the script's Escape.
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(rest.x + 3, rest.y)), 0);
    // The prompt runs inside the call above, so its answer is already known here and an end
    // request would be waiting.
    EXPECT_FALSE(TakeDestroy());
    EXPECT_TRUE(IsWindowEnabled(hwnd)) << "the owner is enabled again";
    // The prompt again, answered with the password in another case.
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_KEYDOWN, VK_SPACE, 0), 0);
    EXPECT_TRUE(TakeDestroy());
    POINT now;
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 40) << "the script moved the mouse while the prompt was open";
}

TEST_F(ShellTest, ConfigureModeEndsOnlyByItsOwnDestroy) {
    // WM_CREATE runs the Change Password dialog, which the script cancels.
    Start({.width = 160, .height = 120, .script = "100 key Escape\n"});
    // Has to be set before the window is made, since CreateSaverWindow chooses the placement by
    // it.
    fConfigure = 1;
    CreateSaverWindow();
    EXPECT_TRUE(TakeDestroy()) << "WM_CREATE posts WM_DESTROY";
    RECT r;
    GetWindowRect(hwnd, &r);
    // CW_USEDEFAULT as the size of a WS_POPUP window gives width 0, so configure mode covers
    // nothing.
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(GetDisplayState(), STATE_IDLE);
    const UINT inputs[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                           WM_MOUSEMOVE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_NCACTIVATE};
    for (UINT msg : inputs) {
        // For the three activation messages wParam 0 is the loss of activation, the value that
        // ends an unprotected run.
        SCREENSAVERPROC(hwnd, msg, 0, MAKELPARAM(77, 33));
        EXPECT_FALSE(TakeDestroy()) << msg;
    }
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_SETCURSOR, 0, 0), 0);
}

// WM_SETCURSOR hides the cursor; WM_DESTROY tears the display down, brings the
// cursor back and quits with 0; a second WM_DESTROY does no harm.
TEST_F(ShellTest, DestroyTearsDownAndQuits) {
    StartRun();
    IdleStep(hwnd);  // builds the random sprite
    // Without a sprite at this point, the null checks after WM_DESTROY would hold without any
    // teardown.
    ASSERT_NE(GetSpriteBitmap(), nullptr);
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    // SetCursor returns the previous cursor. With the arrow set first, the null returned below
    // shows that WM_SETCURSOR took it away.
    SetCursor(arrow);
    EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_EQ(SetCursor(0), nullptr) << "no cursor over the window";

    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(SCREENSAVERPROC(hwnd, WM_DESTROY, 0, 0), 0);
        EXPECT_EQ(GetDisplayState(), STATE_IDLE);
        EXPECT_EQ(GetSpriteBitmap(), nullptr);
        EXPECT_EQ(GetSpritePalette(), nullptr);
        EXPECT_EQ(hDib, nullptr);
        EXPECT_EQ(SetCursor(arrow), arrow) << "the cursor is back";
        MSG msg;
        // Each round posts its own WM_QUIT and takes it off here, so the second round cannot find
        // the first one's.
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 0);
    }
}

// A 4 x 2 8-bit bitmap file with a 4-colour table and the given reserved words.
std::string BitmapFile(WORD reserved1 = 0, WORD reserved2 = 0) {
    // A 40-byte BITMAPINFOHEADER: size, width 4, height 2, one plane, 8 bits and 4 colours used
    // are set, and the other fields stay 0.
    std::string info(40, '\0');
    // Writes the low byte first, as bitmap files need, whatever the host's byte order: 78 becomes
    // 4E 00 00 00.
    auto put32 = [](std::string& s, size_t at, DWORD v) {
        for (int i = 0; i < 4; i++) s[at + i] = (char)(v >> (8 * i));
    };
    put32(info, 0, 40);
    put32(info, 4, 4);
    put32(info, 8, 2);
    info[12] = 1;
    info[14] = 8;
    put32(info, 32, 4);
    // The explicit lengths keep the zero bytes, at which a plain literal would end.
    std::string table = std::string("\0\0\0\0", 4) + std::string("\xFF\0\0\0", 4) + std::string("\0\xFF\0\0", 4) +
            std::string("\0\0\xFF\0", 4);
    // Rows are padded to 4 bytes in a bitmap; 4 pixels of one byte fill a row exactly.
    std::string bits = std::string("\1\2\3\1", 4) + std::string("\3\2\1\3", 4);
    std::string file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // The whole file takes 14 + 40 + 16 + 8 = 78 bytes, and the pixels start at 14 + 40 + 16 = 70.
    put32(file, 2, DWORD(14 + info.size() + table.size() + bits.size()));
    file[6] = (char)(reserved1 & 0xFF);
    file[7] = (char)(reserved1 >> 8);
    file[8] = (char)(reserved2 & 0xFF);
    file[9] = (char)(reserved2 >> 8);
    put32(file, 10, DWORD(14 + info.size() + table.size()));
    return file + info + table + bits;
}

// The DOS path of a host path, on drive Z:.
std::string DosPath(const std::string& host) {
    // Expects an absolute path: /tmp/a.bmp becomes Z:\tmp\a.bmp.
    std::string dos = "Z:" + host;
    for (char& ch : dos)
        if (ch == '/') ch = '\\';
    return dos;
}

std::string Upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = (char)(ch - 'a' + 'A');
    return s;
}

// The scene is chosen by the text after the first dot of ImageFile.
TEST_F(ShellTest, SceneChoiceByExtension) {
    std::string dir = lvtest::MakeTempDir();
    // A dot in the folder's name would be the first one in each path, and the cases would no
    // longer test the file's extension.
    ASSERT_EQ(dir.find('.'), std::string::npos) << "the temporary folder must hold no dot";
    lvtest::WriteFile(dir + "/still.bmp", BitmapFile());
    SCENEHEADER h{};
    h.wMagic = SCENE_MAGIC;
    h.cx = 4;
    h.cy = 2;
    h.dx = 1;
    h.dy = 1;
    h.x = 0;
    h.y = 0;
    h.nSpeed = 255;
    h.nRop = 0;
    h.dwInterval = 3000;
    lvtest::WriteFile(dir + "/scene.lmv", std::string((const char*)&h, sizeof h) + BitmapFile());
    // The bitmap here is whole, but filler stands where the scene header belongs, so the extension
    // alone must not be enough.
    lvtest::WriteFile(dir + "/noscene.lmv", std::string(49, 'x') + BitmapFile());
    std::filesystem::create_directories(dir + "/sub.dir");
    lvtest::WriteFile(dir + "/sub.dir/still.bmp", BitmapFile());
    lvtest::WriteFile(dir + "/nodot", BitmapFile());

    // For sub.dir/still.bmp the text after the first dot is dir\still.bmp, and for still.bmp.bmp
    // it is bmp.bmp. Neither is a known extension, so both fall back to the random scene, as a
    // missing file does.
    const struct { std::string file; SHORT state; } cases[] = {
        {DosPath(dir + "/still.bmp"), STATE_SHOWDIB},
        {Upper(DosPath(dir + "/still.bmp")), STATE_SHOWDIB},
        {DosPath(dir + "/scene.lmv"), STATE_MOVE},
        {DosPath(dir + "/noscene.lmv"), STATE_BUILD},
        {DosPath(dir + "/sub.dir/still.bmp"), STATE_BUILD},
        {DosPath(dir + "/nodot"), STATE_BUILD},
        {DosPath(dir + "/missing.bmp"), STATE_BUILD},
        {DosPath(dir + "/still.bmp.bmp"), STATE_BUILD},
        {".random.", STATE_BUILD},
        {"", STATE_BUILD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Start({160, 120});
        WriteControlIni("[ScreenSaver.Lumivar]\nImageFile=" + c.file + "\n");
        SeedRandomGenerator(3);
        SetDefaultScene();
        SetDisplayState(STATE_IDLE);
        EXPECT_EQ(LoadSceneForRun(0), 0);
        EXPECT_EQ(GetDisplayState(), c.state);
        if (c.state == STATE_MOVE) {
            EXPECT_EQ(GetSceneInterval(), 3000u);
            EXPECT_EQ(cxSprite, 4);
            EXPECT_EQ(xSprite, 3) << "StartMotion ran";
        }
        // Ends this case's display while its platform still runs, since the next Start shuts that
        // down.
        EndDisplay();
    }
}

TEST_F(ShellTest, ProtectionBitIsTheResult) {
    // Only the lowest bit of PWProtected counts: 3 is binary 11 and gives 1, while 2 is binary 10
    // and gives 0.
    const struct { const char* ini; SHORT result; } cases[] = {
        {"", 0},
        {"[ScreenSaver.Lumivar]\nPWProtected=1\n", 1},
        {"[ScreenSaver.Lumivar]\nPWProtected=3\nImageFile=c:\\x\n", 1},
        {"[ScreenSaver.Lumivar]\nPWProtected=2\n", 0},
    };
    for (const auto& c : cases) {
        Start({160, 120});
        WriteControlIni(c.ini);
        EXPECT_EQ(LoadSceneForRun(0), c.result) << c.ini;
        EXPECT_EQ(GetDisplayState(), STATE_BUILD);
    }
}

TEST_F(ShellTest, ProtectedRunKeepsTheInputToItself) {
    const struct { const char* ini; bool grabbed; } cases[] = {
        {"", false},
        {"[ScreenSaver.Lumivar]\nPWProtected=1\n", true},
    };
    for (const auto& c : cases) {
        Start({160, 120});
        WriteControlIni(c.ini);
        CreateSaverWindow();
        EXPECT_EQ(lv::host::OffscreenInputGrabbed(), c.grabbed) << c.ini;
        // SetSysModalWindow returns the previous modal window and, given 0, also ends the grab, so
        // the grab is read before this call and again after it.
        EXPECT_EQ(SetSysModalWindow(0) == hwnd, c.grabbed);
        EXPECT_FALSE(lv::host::OffscreenInputGrabbed());
    }
}

TEST_F(ShellTest, EndDisplayTwiceIsHarmless) {
    Start({160, 120});
    // No scene is loaded in this test, so even the first call has to cope with nothing to end.
    EndDisplay();
    EndDisplay();
    EXPECT_EQ(GetDisplayState(), STATE_IDLE);
}

}  // namespace

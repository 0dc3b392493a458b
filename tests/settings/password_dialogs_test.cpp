// The password dialogs run in-process on the offscreen backend, driven by a
// script: what lives on from one Change Password dialog to the next.
#include <cstring>
#include <string>

#include "settings/password.h"
#include "settings/password_dialogs.h"
#include "settings/settings.h"
#include "shell/saver_fixture.h"

namespace {

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

class PasswordDialogTest : public SaverTest {
protected:
    void StartWith(const std::string& script) {
        Start({.width = 640, .height = 480, .script = script});
        char stored[20] = "secret";
        EncodePassword(stored);
        WriteControlIni(std::string("[ScreenSaver]\nPassword=") + stored + "\n");
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "Owner";
        RegisterClass(&wc);
        owner = CreateWindow("Owner", 0, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, lvtest::Instance(), 0);
        ASSERT_TRUE(owner);
    }
    std::string StoredNow() {
        ReadPassword();
        return szPassword;
    }
    HWND owner = nullptr;
};

// The first dialog is cancelled with text in Old Password; the second starts
// with New and Retype greyed all the same, and its first typed character makes
// them usable: the password is changed.
TEST_F(PasswordDialogTest, ASecondChangePasswordStartsAfresh) {
    StartWith("100 text ab\n200 key Escape\n"
              "300 text secret\n400 key Tab\n500 text new\n600 key Tab\n700 text new\n800 key Enter\n");
    DoChangePasswordDialog(owner);
    EXPECT_EQ(cchOldPassword, 2) << "the length lives on after the dialog";
    DoChangePasswordDialog(owner);
    char expected[20] = "new";
    EncodePassword(expected);
    EXPECT_EQ(StoredNow(), std::string(expected));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// The prompt reports TRUE only for the right password, in any case, and the
// notice stays up through Escape until OK.
TEST_F(PasswordDialogTest, ThePromptsAnswers) {
    StartWith("100 text SeCrEt\n200 key Enter\n"
              "300 text wrong\n400 key Enter\n500 key Escape\n600 key Enter\n"
              "700 key Escape\n");
    ReadPassword();
    EXPECT_TRUE(DoGetPasswordDialog(owner));
    EXPECT_FALSE(DoGetPasswordDialog(owner));
    EXPECT_GE(GetTickCount(), 600u) << "the notice closed before its OK";
    EXPECT_FALSE(DoGetPasswordDialog(owner));
}

}  // namespace

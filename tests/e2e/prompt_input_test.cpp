// The real lumivar binary on the offscreen backend: a protected saver opens one
// password prompt at a time, whatever input comes while it is open (keys typed
// ahead, keys after the program lost the focus), and a run that sits in the
// prompt still ends at its time limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/bmp_builder.h"
#include "settings/password.h"
#include "support/lvtest.h"

namespace {

const std::string kLetters85 =
    "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefg";

struct PromptCase {
    const char* name;
    std::vector<std::string> script;  // SNAP/ stands for the run's folder
    int exitCode;
    bool promptGoes;  // SNAP/after.png shows the scene as it was before the prompt
};

class PromptInput : public ::testing::TestWithParam<PromptCase> {
protected:
    std::string dir = lvtest::MakeTempDir();
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string Read(const std::string& name) const { return lvtest::ReadFile(Path(name)); }

    // A protected saver whose password is "secret", showing a still image that
    // does not change while the run lasts, so that pictures compare byte for byte.
    void Protect() {
        bmptest::Image image = bmptest::MakeImage(64, 48, 8);
        image.colors = {0x000000, 0x2040A0, 0xC0A020, 0x30A040};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) image.At(x, y) = uint32_t((x / 8 + y / 8) % 4);
        image.reserved1 = 0xFFFF;
        image.reserved2 = 0x7FFF;
        lvtest::WriteFile(Path("still.bmp"), bmptest::BmpFile(image));
        std::string dos = "Z:";
        for (char c : Path("still.bmp")) dos.push_back(c == '/' ? '\\' : c);
        char stored[20] = "secret";
        EncodePassword(stored);
        lvtest::WriteFile(Path("control.ini"), std::string("[ScreenSaver]\r\nPassword=") + stored +
                                                   "\r\n[ScreenSaver.Lumivar]\r\nPWProtected=1\r\nImageFile=" + dos +
                                                   "\r\n");
    }

    // Runs the script with a time limit of 16 s of virtual time; the exit code,
    // or -1 when the run has not ended after a minute of wall time.
    int Run(const std::vector<std::string>& lines) {
        std::string script;
        for (std::string line : lines) {
            for (size_t at; (at = line.find("SNAP/")) != std::string::npos;) line.replace(at, 5, dir + "/");
            script += line + "\n";
        }
        lvtest::WriteFile(Path("script"), script);
        pid_t pid = lvtest::StartLumivar({}, {{"LUMIVAR_SCRIPT", Path("script")},
                                              {"LUMIVAR_WINDIR", dir},
                                              {"LUMIVAR_TIME", "1000"},
                                              {"LUMIVAR_TIME_LIMIT", "16"},
                                              {"LUMIVAR_SNAPSHOT", Path("end.png")},
                                              {"LUMIVAR_FONT", lvtest::TestFont()}});
        return lvtest::WaitLumivar(pid, 60000);
    }
};

TEST_P(PromptInput, OnePromptAtATime) {
    const PromptCase& c = GetParam();
    Protect();
    std::vector<std::string> script{"50 snapshot SNAP/before.png"};
    script.insert(script.end(), c.script.begin(), c.script.end());
    EXPECT_EQ(Run(script), c.exitCode);
    // A run that ended on the right password took no picture after it.
    if (c.exitCode == 0) {
        EXPECT_TRUE(Read("after.png").empty());
    }
    if (c.promptGoes) {
        // One Escape closed the only prompt there was: the scene is back as it was.
        ASSERT_FALSE(Read("before.png").empty());
        EXPECT_EQ(Read("after.png"), Read("before.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PromptInput,
    ::testing::Values(
        // Focus lost while the prompt is open: the keys still go into the prompt,
        // which the saver keeps for itself, and never open another.
        PromptCase{"LettersAfterTheFocusWentOpenNoOtherPrompt",
                   {"100 key a", "200 deactivate", "300 text abcdefghi", "400 key Escape",
                    "500 snapshot SNAP/after.png"},
                   3, true},
        PromptCase{"ThreeLossesOfFocusAndALongTextEndAtTheTimeLimit",
                   {"100 key a", "200 deactivate", "300 deactivate", "400 deactivate", "500 text " + kLetters85},
                   3, false},
        // Three rounds of the same opened prompts 256 deep, the last of which hung the run.
        PromptCase{"ThreeRoundsOfFocusLossAndLettersEndAtTheTimeLimit",
                   {"100 key a", "200 deactivate", "300 text " + kLetters85, "400 deactivate", "500 text " + kLetters85,
                    "600 deactivate", "700 text " + kLetters85, "800 key Escape", "900 snapshot SNAP/after.png"},
                   3, true},
        // The password typed after the focus went is typed into the prompt, and ends the saver.
        PromptCase{"ThePasswordTypedAfterTheFocusWentEndsTheSaver",
                   {"100 key a", "200 deactivate", "300 text SeCrEt", "400 key Enter", "500 snapshot SNAP/after.png"},
                   0, false},
        // Keys typed ahead of the prompt go into it, as from a typist: the first
        // opens it, the rest are the password.
        PromptCase{"KeysTypedAheadGoIntoTheOnePrompt", {"100 text xsecret", "200 key Enter"}, 0, false},
        PromptCase{"KeysTypedAheadThenEscapeLeaveNoPrompt",
                   {"100 text abc", "200 key Escape", "300 snapshot SNAP/after.png"}, 3, true}),
    [](const ::testing::TestParamInfo<PromptCase>& param) { return std::string(param.param.name); });

}  // namespace

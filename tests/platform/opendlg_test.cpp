// The common Open dialog driven by the offscreen backend's scripted keys over
// a folder tree the test makes, mapped as drive C: choosing a file by its name
// in any case, moving into a directory and up, filtering by a typed pattern,
// a full path, names with blanks or a line break, a folder that cannot be
// read, and the refusals of a missing name and of a path too long.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/lvtest.h"
#include "winapi.h"

namespace {

class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = lvtest::MakeTempDir();
        ASSERT_EQ(mkdir((root_ + "/Pics").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/Pics/Old").c_str(), 0755), 0);
        for (const char* f : {"/Pics/Sky.BMP", "/Pics/sea.bmp", "/Pics/notes.txt", "/Pics/Old/old.lmv"})
            std::ofstream(root_ + f) << "x";
        setenv("LUMIVAR_DRIVE_C", root_.c_str(), 1);
    }
    void TearDown() override {
        if (started_) lvtest::StopPlatform();
        unsetenv("LUMIVAR_DRIVE_C");
    }
    // Runs the dialog with the script's keys; its result, and the path in file_.
    BOOL Run(const std::string& script, DWORD maxFile = 80, const char* initialDir = "c:\\PICS") {
        lvtest::PlatformOptions o;
        o.width = 640;
        o.height = 480;
        o.script = script;
        lvtest::StartPlatform(o);
        started_ = true;
        static const char kFilter[] = "*.LMV, *.BMP\0*.lmv;*.bmp\0*.LMV\0*.lmv\0*.BMP\0*.bmp\0";
        OPENFILENAME ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = maxFile;
        ofn.lpstrInitialDir = initialDir;
        ofn.lpstrTitle = "Select Lumivar File";
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        return GetOpenFileName(&ofn);
    }
    std::string root_;
    char file_[100] = "";
    bool started_ = false;
};

TEST_F(OpenDialogTest, ATypedNameInAnyCaseChoosesTheFileByItsOwnName) {
    EXPECT_TRUE(Run("10 text SKY.bmp\n20 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\Sky.BMP");
}

TEST_F(OpenDialogTest, TheInitialNameIsPreselectedAndAFullPathChoosesWherever) {
    std::strcpy(file_, "sea.bmp");
    EXPECT_TRUE(Run("10 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\sea.bmp");
    lvtest::StopPlatform();
    started_ = false;
    file_[0] = '\0';
    EXPECT_TRUE(Run("10 text C:\\pics\\old\\OLD.LMV\n20 key Enter\n", 80, ""));
    EXPECT_STREQ(file_, "c:\\pics\\old\\old.lmv");
}

TEST_F(OpenDialogTest, DirectoriesAreEnteredFromTheListAndByNameAndLeftByDotDot) {
    // Tab twice reaches the directory list: "[..]" then "[Old]"; Enter goes in.
    // In Old, "[..]" is first: Enter goes back up. Then a typed directory and a
    // typed ".." do the same, and a file is chosen in Old.
    EXPECT_TRUE(Run("10 key Tab\n20 key Tab\n30 key Down\n40 key Down\n50 key Enter\n"
                    "60 key Down\n70 key Enter\n"
                    "80 key Shift+Tab\n90 key Shift+Tab\n100 text old\n110 key Enter\n"
                    "120 text ..\n130 key Enter\n140 text Old\\old.lmv\n150 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\Old\\old.lmv");
}

TEST_F(OpenDialogTest, ATypedPatternFiltersTheFileList) {
    // After "*.txt" the first file listed is notes.txt; Tab, Down selects it
    // into the name field, and Enter chooses it.
    EXPECT_TRUE(Run("10 text *.txt\n20 key Enter\n30 key Tab\n40 key Down\n50 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\notes.txt");
    lvtest::StopPlatform();
    started_ = false;
    // With the dialog's own filter the first file is sea.bmp.
    EXPECT_TRUE(Run("10 key Tab\n20 key Down\n30 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\sea.bmp");
}

TEST_F(OpenDialogTest, AMissingNameOrAPathTooLongIsRefusedAndNothingReturned) {
    struct Case {
        const char* name;
        const char* typed;
        DWORD maxFile;
    } cases[] = {
        {"a name that is not there", "nothere.bmp", 80},
        {"a folder that is not there", "nowhere\\sky.bmp", 80},
        {"a path longer than the buffer", "sky.bmp", 15},  // c:\PICS\Sky.BMP is 15 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(file_, "");
        // Enter refuses with a message box, Enter closes it, Escape cancels the dialog.
        EXPECT_FALSE(Run(std::string("10 text ") + c.typed + "\n20 key Enter\n30 key Enter\n40 key Escape\n", c.maxFile));
        EXPECT_STREQ(file_, "");
        lvtest::StopPlatform();
        started_ = false;
    }
    // Cancel alone returns FALSE too.
    EXPECT_FALSE(Run("10 key Escape\n"));
}

TEST_F(OpenDialogTest, ANameBeginningWithABlankIsChosenAsItIs) {
    std::ofstream(root_ + "/Pics/ lead.bmp") << "x";
    // Typed with its blank, and chosen from the list, where it comes first.
    EXPECT_TRUE(Run("10 text  lead.bmp\n20 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\ lead.bmp");
    lvtest::StopPlatform();
    started_ = false;
    file_[0] = '\0';
    EXPECT_TRUE(Run("10 key Tab\n20 key Down\n30 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\ lead.bmp");
    lvtest::StopPlatform();
    started_ = false;
    // Blanks typed around a name that has none are not part of it.
    file_[0] = '\0';
    EXPECT_TRUE(Run("10 text   sea.bmp  \n20 key Enter\n"));
    EXPECT_STREQ(file_, "c:\\PICS\\sea.bmp");
}

TEST_F(OpenDialogTest, ANameHoldingALineBreakIsRefused) {
    // Listed last; Enter on it is refused with a message box, Enter closes the
    // box and the dialog is still there for Escape.
    std::ofstream(root_ + "/Pics/two\nlines.bmp") << "x";
    EXPECT_FALSE(Run("10 key Tab\n20 key End\n30 key Enter\n40 key Enter\n50 key Escape\n"));
    EXPECT_STREQ(file_, "");
}

TEST_F(OpenDialogTest, AFolderThatCannotBeReadStillOffersTheWayUp) {
    // The dialog starts in a folder it may not read; [..] is listed all the
    // same, and Enter on it goes up, where a file is chosen. Root reads every
    // folder, so the dialog runs as nobody then.
    ASSERT_EQ(mkdir((root_ + "/Pics/Locked").c_str(), 0755), 0);
    EXPECT_EXIT(
        {
            for (const std::string& d : {root_, root_ + "/Pics", root_ + "/Pics/Old"}) chmod(d.c_str(), 0755);
            chmod((root_ + "/Pics/Locked").c_str(), 0);
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
            const BOOL chosen = Run("10 key Tab\n20 key Tab\n30 key Down\n40 key Enter\n50 key Shift+Tab\n"
                                    "60 key Shift+Tab\n70 text sea.bmp\n80 key Enter\n",
                                    80, "c:\\PICS\\Locked");
            // Straight out, without the leak check, which a process that gave up root cannot run.
            std::_Exit(chosen && std::strcmp(file_, "c:\\PICS\\sea.bmp") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    chmod((root_ + "/Pics/Locked").c_str(), 0755);
}

}  // namespace

namespace {

// The dialog as it first shows, compared with a stored picture (checked by eye
// before it was stored); LUMIVAR_UPDATE_GOLDEN=1 writes it again after a
// deliberate change. A second picture shows the refusal of a missing name.
TEST_F(OpenDialogTest, LooksAsStored) {
    const std::string dir = lvtest::MakeTempDir();
    const std::string shot = dir + "/opendlg.png", refused = dir + "/refused.png";
    EXPECT_FALSE(Run("10 snapshot " + shot + "\n20 text nothere.bmp\n30 key Enter\n40 snapshot " + refused +
                     "\n50 key Enter\n60 key Escape\n"));
    const std::string golden = std::string(LUMIVAR_SOURCE_DIR) + "/tests/platform/golden/opendlg.png";
    if (const char* update = std::getenv("LUMIVAR_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        lvtest::WriteFile(golden, lvtest::ReadFile(shot));
        lvtest::WriteFile("/tmp/lumivar_opendlg_refused.png", lvtest::ReadFile(refused));
        GTEST_SKIP() << "wrote " << golden;
    }
    lvtest::Picture stored, now, box;
    ASSERT_TRUE(lvtest::ReadPicture(golden, &stored)) << golden;
    ASSERT_TRUE(lvtest::ReadPicture(shot, &now));
    ASSERT_EQ(stored.width, now.width);
    ASSERT_EQ(stored.height, now.height);
    EXPECT_TRUE(stored.rgb == now.rgb) << "differs from " << golden << "; see " << shot;
    // The message box covers part of the dialog.
    ASSERT_TRUE(lvtest::ReadPicture(refused, &box));
    EXPECT_FALSE(box.rgb == now.rgb);
}

}  // namespace

// The settings in control.ini: the image file, the protection option and the
// stored password.
#include <cstring>

#include "settings/settings.h"
#include "shell/saver_fixture.h"

namespace {

// Checks what ReadSaverSettings and ReadPassword make of a control.ini. The tests start the saver
// fixture, write the ini text, call the reader and compare what it leaves in the caller's buffer
// and in the globals wSettings and szPassword. The file must be written after Start and before the
// read.
class SettingsTest : public SaverTest {
protected:
    void SetUp() override { Start({160, 120}); }
};

TEST_F(SettingsTest, ImageFileAndProtection) {
    // A random image adds 2 to the PWProtected value, so .random. with PWProtected=1 gives 3. A
    // missing ImageFile key means random, but a key with no value gives an empty name and 0. Names
    // are lowered for A to Z only: the byte C4 stays as it is.
    const struct { const char* ini; WORD settings; const char* file; } cases[] = {
        {nullptr, 2, ".random."},  // no control.ini at all
        {"[Other]\nImageFile=c:\\a.bmp\n", 2, ".random."},
        {"[ScreenSaver.Lumivar]\nImageFile=.RANDOM.\n", 2, ".random."},
        {"[ScreenSaver.Lumivar]\nImageFile=.random.\nPWProtected=1\n", 3, ".random."},
        {"[ScreenSaver.Lumivar]\nImageFile=C:\\PICS\\Sky.BMP\nPWProtected=2\n", 2, "c:\\pics\\sky.bmp"},
        {"[ScreenSaver.Lumivar]\nImageFile=C:\\SCENES\\ONE.LMV\nPWProtected=1\n", 1, "c:\\scenes\\one.lmv"},
        {"[ScreenSaver.Lumivar]\nImageFile=\n", 0, ""},
        {"[screensaver.lumivar]\nimagefile=D:\\X\xC4Y.BMP\n", 0, "d:\\x\xC4y.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(no file)");
        Start({160, 120});
        if (c.ini) WriteControlIni(c.ini);
        char buffer[PATH_BUFFER];
        // The filler shows that the reader writes its own terminating zero, even for an empty
        // name.
        memset(buffer, 'Z', sizeof buffer);
        ReadSaverSettings(buffer);
        EXPECT_EQ(wSettings, c.settings);
        EXPECT_STREQ(buffer, c.file);
    }
}

TEST_F(SettingsTest, LongImageFileIsCutTo79Characters) {
    // 3 + 100 + 4 makes 107 characters, well over the limit.
    std::string name = "C:\\" + std::string(100, 'A') + ".BMP";
    WriteControlIni("[ScreenSaver.Lumivar]\nImageFile=" + name + "\n");
    char buffer[PATH_BUFFER + 8];
    memset(buffer, 'Z', sizeof buffer);
    ReadSaverSettings(buffer);
    EXPECT_EQ(strlen(buffer), 79u);
    EXPECT_EQ(buffer[PATH_BUFFER], 'Z') << "nothing written past the buffer";
    EXPECT_EQ(std::string(buffer, 3), "c:\\");
}

TEST_F(SettingsTest, Password) {
    // The 26 letters are cut to 19, A to S. The password is read from [ScreenSaver], so one in the
    // saver's own section does not count.
    const struct { const char* ini; SHORT result; const char* password; } cases[] = {
        {nullptr, 0, ""},
        {"[ScreenSaver]\nPassword=\n", 0, ""},
        {"[ScreenSaver]\nPassword=KD7\n", 1, "KD7"},
        {"[ScreenSaver]\nPassword=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", 1, "ABCDEFGHIJKLMNOPQRS"},
        {"[ScreenSaver.Lumivar]\nPassword=X\n", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(no file)");
        Start({160, 120});
        if (c.ini) WriteControlIni(c.ini);
        EXPECT_EQ(ReadPassword(), c.result);
        EXPECT_STREQ(szPassword, c.password);
    }
}

}  // namespace

// OpenFile and friends on real files: DOS names, drive mapping, refusals,
// partial reads and seeking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel/dospath.h"
#include "kernel/file.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace fs = std::filesystem;

namespace {

// Runs the DOS-style file calls against real files in a temporary directory and checks results,
// file positions and error codes. Every test starts from a tree holding Pics/Sky/Blue.BMP with the
// ten bytes 0123456789, so a byte's value is also its offset. Host paths become z: names with
// backslashes, where z: stands for the host's root. Names are resolved first; then a number from
// OpenFile is read, moved and closed, after which it must be refused.
std::string Dos(std::string hostPath) {
    for (char& c : hostPath)
        if (c == '/') c = '\\';
    return "z:" + hostPath;
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = lvtest::MakeTempDir();
        fs::create_directories(dir_ + "/Pics/Sky");
        lvtest::WriteFile(dir_ + "/Pics/Sky/Blue.BMP", "0123456789");
    }
    std::string dir_;
};

TEST_F(FileTest, DosNamesResolveWithoutRegardToCase) {
    const std::string want = dir_ + "/Pics/Sky/Blue.BMP";
    setenv("LUMIVAR_DRIVE_C", (dir_ + "/Pics").c_str(), 1);
    // The third case traced: x does not exist, but the .. after it cancels it, which leaves
    // pics/Sky/blue.bmp to be matched.
    struct Case {
        std::string dos;
        std::string host;
    } cases[] = {
        {Dos(dir_ + "/pics/sky/blue.bmp"), want},
        {Dos(dir_ + "/PICS/SKY/BLUE.BMP"), want},
        {"Z:" + dir_ + "/pics\\Sky/./x/../blue.bmp", want},  // mixed separators, . and ..
        {dir_ + "/pics/sky/blue.bmp", want},                // a host path
        {"c:\\sky\\blue.bmp", want},                         // a mapped drive
        {"C:sky\\blue.bmp", want},                           // relative to the drive's root
        {"c:\\..\\..\\sky\\blue.bmp", want},                 // never above the drive's root
        {Dos(dir_ + "/pics/sky/new.bmp"), dir_ + "/Pics/Sky/new.bmp"},  // a missing name stays as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos);
        std::string host;
        ASSERT_TRUE(lv::platform::ResolveDosPath(c.dos, &host));
        EXPECT_EQ(host, c.host);
    }
    std::string host;
    EXPECT_FALSE(lv::platform::ResolveDosPath("q:\\x.bmp", &host));  // an unmapped drive
    EXPECT_FALSE(lv::platform::ResolveDosPath("", &host));
    EXPECT_FALSE(lv::platform::ResolveDosPath("1:\\x", &host));
    // The same name that resolved above must now fail, so the mapping is looked up on each call
    // and not kept from the first.
    unsetenv("LUMIVAR_DRIVE_C");
    EXPECT_FALSE(lv::platform::ResolveDosPath("c:\\sky\\blue.bmp", &host));

    // Relative names start at the current directory.
    std::string cwd = fs::current_path();
    fs::current_path(dir_ + "/Pics");
    // EXPECT, not ASSERT: the working directory belongs to the whole process, and a fatal failure
    // here would return before the next line puts it back.
    EXPECT_TRUE(lv::platform::ResolveDosPath("SKY\\blue.bmp", &host));
    fs::current_path(cwd);
    EXPECT_EQ(host, want);
}

TEST_F(FileTest, ExactCaseWinsElseTheFirstInByteOrder) {
    lvtest::WriteFile(dir_ + "/Pics/Sky/blue.bmp", "lower");
    lvtest::WriteFile(dir_ + "/Pics/Sky/BLUE.bmp", "upper");
    std::string host;
    ASSERT_TRUE(lv::platform::ResolveDosPath(Dos(dir_ + "/pics/sky/blue.bmp"), &host));
    EXPECT_EQ(host, dir_ + "/Pics/Sky/blue.bmp");
    ASSERT_TRUE(lv::platform::ResolveDosPath(Dos(dir_ + "/pics/sky/bLuE.bmp"), &host));
    EXPECT_EQ(host, dir_ + "/Pics/Sky/BLUE.bmp");  // "BLUE.bmp" < "Blue.BMP" < "blue.bmp"
}

TEST_F(FileTest, OpenFailuresSetTheErrorCode) {
    ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
    // The codes tell how far the lookup got: 2 when only the last name is missing, 3 when a folder
    // on the way or the drive is, 5 when the path leads to something other than a regular file.
    struct Case {
        std::string path;
        UINT err;
    } cases[] = {
        {Dos(dir_ + "/pics/sky/missing.bmp"), 2},
        {Dos(dir_ + "/nowhere/blue.bmp"), 3},
        {Dos(dir_ + "/pics/sky"), 5},  // a directory
        {Dos(dir_ + "/pipe"), 5},      // a FIFO: refused at once, without waiting for a writer
        {"/dev/null", 5},              // a device
        {"q:\\blue.bmp", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Left uninitialised, so the code checked below has to be stored by the failing call
        // itself.
        OFSTRUCT of;
        EXPECT_EQ(OpenFile(c.path.c_str(), &of, OF_READ), HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, c.err);
    }
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(Dos(dir_ + "/pics/sky/blue.bmp").c_str(), &of, 1 /* write */), HFILE_ERROR);
    EXPECT_EQ(OpenFile(nullptr, &of, OF_READ), HFILE_ERROR);
}

TEST_F(FileTest, ReadsSeeksAndCloses) {
    OFSTRUCT of;
    HFILE f = OpenFile(Dos(dir_ + "/pics/sky/blue.bmp").c_str(), &of, OF_READ);
    ASSERT_GT(f, 0);
    EXPECT_EQ(of.nErrCode, 0);
    // The stored path has the spelling found on disk and a capital drive letter, not the
    // lower-case name asked for.
    EXPECT_EQ(std::string(of.szPathName), Dos(dir_ + "/Pics/Sky/Blue.BMP").replace(0, 1, "Z"));

    char buf[16] = {};
    EXPECT_EQ(_lread(f, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(_llseek(f, 0, 1), 4);  // where it stands
    EXPECT_EQ(_llseek(f, 0, 2), 10); // its length
    EXPECT_EQ(_llseek(f, 4, 0), 4);
    EXPECT_EQ(lv::platform::FileLength(f), 10);
    // Still 4: asking for the length must not move the position.
    EXPECT_EQ(lv::platform::FilePosition(f), 4);
    EXPECT_EQ(_lread(f, buf, 16), 6);  // a partial read stops at the end
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(_lread(f, buf, 16), 0);
    EXPECT_EQ(_llseek(f, -3, 2), 7);
    EXPECT_EQ(_hread(f, buf, 100), 3u);
    EXPECT_EQ(_llseek(f, -1, 0), -1);  // before the start: refused, the position stays
    EXPECT_EQ(_llseek(f, 0, 1), 10);
    EXPECT_EQ(_llseek(f, 0, 3), -1);
    EXPECT_EQ(_llseek(f, 20, 0), 20);  // past the end is allowed and reads nothing
    EXPECT_EQ(_lread(f, buf, 4), 0);

    EXPECT_EQ(_lclose(f), 0);
    // A closed number is refused everywhere.
    EXPECT_EQ(_lread(f, buf, 4), UINT(-1));
    EXPECT_EQ(_llseek(f, 0, 0), -1);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(lv::platform::FileLength(f), -1);
    // The next file gets another number.
    HFILE g = OpenFile(Dos(dir_ + "/pics/sky/blue.bmp").c_str(), &of, OF_READ);
    EXPECT_GT(g, 0);
    EXPECT_NE(g, f);
    // While the second file is open the old number must stay dead, or a stale handle would read
    // another file's bytes.
    EXPECT_EQ(_lread(f, buf, 4), UINT(-1));
    _lclose(g);
}

TEST_F(FileTest, LargeFilesReadInPieces) {
    std::string data(100000, '\0');
    // 7 shares no factor with 256, so 256 neighbouring bytes are all different, and a piece read
    // from the wrong offset shows up unless it is off by a multiple of 256.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    lvtest::WriteFile(dir_ + "/big.bin", data);
    OFSTRUCT of;
    HFILE f = OpenFile((dir_ + "/big.bin").c_str(), &of, OF_READ);
    ASSERT_GT(f, 0);
    std::string got(data.size(), 'x');
    size_t at = 0;
    for (UINT piece : {32767, 32767, 32767, 1699}) {
        ASSERT_EQ(_lread(f, got.data() + at, piece), piece);
        at += piece;
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(_lclose(f), 0);
}

TEST_F(FileTest, ExistenceTestClosesTheFile) {
    OFSTRUCT of;
    HFILE f = OpenFile(Dos(dir_ + "/pics/sky/blue.bmp").c_str(), &of, OF_EXIST);
    EXPECT_GT(f, 0);
    // The existence test returns a positive number, but the file behind it is already closed.
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(OpenFile(Dos(dir_ + "/pics/sky/gone.bmp").c_str(), &of, OF_EXIST), HFILE_ERROR);
}

}  // namespace

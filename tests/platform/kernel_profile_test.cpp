// The profile functions on files in a scratch Windows directory: lookups,
// defaults, truncation, integers, edits that keep every other byte, and
// writes that fail without harming the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "support/lvtest.h"
#include "winapi.h"

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

// Checks how profile files are looked up and edited by working on real ones in a temporary folder.
// The fixture makes that folder the Windows directory through LUMIVAR_WINDIR before any profile
// call, so a bare name such as control.ini lands in it, and unsets the variable afterwards. A test
// usually writes raw text, calls the profile functions, then compares the value read back or the
// file's exact bytes. The edit cases run through the same fixture, each in a folder of its own.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = lvtest::MakeTempDir();
        setenv("LUMIVAR_WINDIR", dir_.c_str(), 1);
    }
    void TearDown() override { unsetenv("LUMIVAR_WINDIR"); }

    std::string Path(const std::string& name = "control.ini") const { return dir_ + "/" + name; }
    void Put(const std::string& text, const std::string& name = "control.ini") { lvtest::WriteFile(Path(name), text); }
    std::string Contents(const std::string& name = "control.ini") const { return lvtest::ReadFile(Path(name)); }

    // GetPrivateProfileString into a buffer of n bytes, as a string and a count.
    std::pair<std::string, int> Get(const char* section, const char* key, const char* def, int n,
                                    const char* file = "control.ini") {
        // Eight bytes more than the call is told about, all '#': without a terminator the string
        // would run on into them and fail the comparison. With n of 6 and the value abcdef it
        // holds abcde and the count is 5.
        std::string buf(size_t(n) + 8, '#');
        int count = GetPrivateProfileString(section, key, def, buf.data(), n, file);
        return {std::string(buf.c_str()), count};
    }

    std::string dir_;
};

TEST_F(ProfileTest, NamesMatchWithoutRegardToCaseAndBlanksAreTrimmed) {
    // One section name begins with the other, so a match has to cover the whole name. Without its
    // blanks the path has 15 characters.
    Put("[ScreenSaver.Lumivar]\r\n  ImageFile =  C:\\Pics\\Sky.BMP  \r\nPWProtected=1\r\n"
        "[ScreenSaver]\r\nPassword=ABC\r\n");
    EXPECT_EQ(Get("screensaver.lumivar", "IMAGEFILE", ".random.", 80), std::make_pair("C:\\Pics\\Sky.BMP"s, 15));
    EXPECT_EQ(Get("SCREENSAVER", "password", "", 20), std::make_pair("ABC"s, 3));
    EXPECT_EQ(GetPrivateProfileInt("screensaver.LUMIVAR", "pwprotected", 0, "control.ini"), 1);
    // A key of another section is not seen.
    EXPECT_EQ(Get("ScreenSaver", "ImageFile", ".random.", 80), std::make_pair(".random."s, 8));
}

TEST_F(ProfileTest, DefaultsWhenFileSectionOrKeyIsMissing) {
    EXPECT_EQ(Get("ScreenSaver.Lumivar", "ImageFile", ".random.", 80), std::make_pair(".random."s, 8));
    EXPECT_EQ(Get("ScreenSaver", "Password", nullptr, 20), std::make_pair(""s, 0));
    Put("[Other]\nImageFile=x\n[ScreenSaver]\nUser=y\n");
    EXPECT_EQ(Get("ScreenSaver.Lumivar", "ImageFile", ".random.", 80), std::make_pair(".random."s, 8));
    EXPECT_EQ(Get("ScreenSaver", "Password", "", 20), std::make_pair(""s, 0));
    // A present key with an empty value is not missing.
    Put("[ScreenSaver.Lumivar]\nImageFile=\n");
    EXPECT_EQ(Get("ScreenSaver.Lumivar", "ImageFile", ".random.", 80), std::make_pair(""s, 0));
    EXPECT_EQ(fs::exists(Path("other.ini")), false);
}

TEST_F(ProfileTest, ValuesAndDefaultsAreCutToTheBuffer) {
    Put("[S]\nk=abcdef\n");
    struct Case {
        int size;
        std::string text;
        int count;
    } cases[] = {{1, "", 0}, {2, "a", 1}, {6, "abcde", 5}, {7, "abcdef", 6}, {80, "abcdef", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(Get("S", "k", "", c.size), std::make_pair(c.text, c.count));
        EXPECT_EQ(Get("S", "missing", "abcdef", c.size), std::make_pair(c.text, c.count));
    }
    // No room at all: nothing is written, not even a terminator.
    char buf[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buf, 0, "control.ini"), 0);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buf, -5, "control.ini"), 0);
    EXPECT_EQ(buf[0], '#');
}

TEST_F(ProfileTest, IntegersReadAsSixteenBitValues) {
    // A key that is present but holds no number gives 0, not the default of 9; a leading plus
    // counts as no number. Digits are read up to the first other character, then the low 16 bits
    // are kept: -3 becomes 65536 - 3 = 65533 and 99999 becomes 34463. The default is reduced the
    // same way, so -1 gives 65535.
    Put("[S]\none=1\nspaced= 12 \nneg=-3\nword=x\nempty=\ntrail=42abc\nbig=99999\nplus=+5\n");
    struct Case {
        const char* key;
        int def;
        UINT want;
    } cases[] = {{"one", 9, 1},    {"spaced", 9, 12},    {"neg", 9, 65533},      {"word", 9, 0},
                 {"empty", 9, 0},  {"trail", 9, 42},     {"big", 9, 99999 & 0xFFFF}, {"plus", 9, 0},
                 {"missing", 7, 7}, {"missing", -1, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileInt("S", c.key, c.def, "control.ini"), c.want);
    }
    EXPECT_EQ(GetPrivateProfileInt("S", "one", 5, "absent.ini"), 5);
}

// Each edit changes the lines it must and leaves every other byte alone.
struct EditCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    // A std::string and not a char pointer because one case holds NUL bytes.
    std::string before;
    const char* section;
    // Null, together with a null value, deletes the whole section.
    const char* key;
    // Null deletes the key's lines and leaves the section header.
    const char* value;
    std::string after;
};

// Test listings show a case by its name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class ProfileEditTest : public ProfileTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ProfileEditTest, KeepsEverythingElse) {
    const EditCase& c = GetParam();
    Put(c.before);
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"));
    EXPECT_EQ(Contents(), c.after);
    if (c.key && c.value) {
        EXPECT_EQ(Get(c.section, c.key, "<none>", 200).first, c.value);
    }
}

// A new key goes right after the section's last line of content, before blank lines and comments
// that lead into the next section; a line of two NUL bytes counts as content, so y=2 goes below
// it. New lines take the file's own line ending, or a plain newline when it is empty. With k=1 and
// k=2 a write changes the first, but a deletion takes the key out of every section of that name.
// Deleting a section takes its trailing blank line too.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProfileEditTest,
    ::testing::Values(
        EditCase{"ReplaceInPlaceCrlf", "; top\r\n[A]\r\nx=1\r\n; note\r\ny = 2\r\n\r\n[B]\r\nz=3\r\n", "A", "y", "5",
                 "; top\r\n[A]\r\nx=1\r\n; note\r\ny = 5\r\n\r\n[B]\r\nz=3\r\n"},
        EditCase{"AppendBeforeTrailingBlanks", "[A]\nx=1\n\n\n[B]\nz=3\n", "A", "new", "v",
                 "[A]\nx=1\nnew=v\n\n\n[B]\nz=3\n"},
        EditCase{"AppendBeforeCommentLeadingIntoNextSection", "[A]\nx=1\n\n; about B\n[B]\nz=3\n", "a", "k", "v",
                 "[A]\nx=1\nk=v\n\n; about B\n[B]\nz=3\n"},
        EditCase{"AppendToLastSectionWithoutFinalNewline", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
        EditCase{"NewSectionWithoutFinalNewline", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
        EditCase{"NewSectionCrlf", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        EditCase{"EmptyFile", "", "ScreenSaver", "Password", "XYZ", "[ScreenSaver]\nPassword=XYZ\n"},
        EditCase{"DuplicateKeysFirstWins", "[A]\nk=1\nk=2\n", "A", "K", "3", "[A]\nk=3\nk=2\n"},
        EditCase{"SectionNameCaseKept", "[screensaver]\npassword=old\n", "ScreenSaver", "Password", "new",
                 "[screensaver]\npassword=new\n"},
        EditCase{"BinaryJunkLines", "[A]\n\x01\x02\0junk\xff\nx=1\n[B]\n\0\0\n"s, "B", "y", "2",
                 "[A]\n\x01\x02\0junk\xff\nx=1\n[B]\n\0\0\ny=2\n"s},
        EditCase{"KeysBeforeAnySectionIgnored", "k=top\n[A]\nj=1\n", "A", "k", "v", "k=top\n[A]\nj=1\nk=v\n"},
        EditCase{"DeleteKeyEverywhereInSection", "[A]\nx=1\ny=2\n[B]\ny=3\n[a]\ny=4\n", "A", "y", nullptr,
                 "[A]\nx=1\n[B]\ny=3\n[a]\n"},
        EditCase{"DeleteSection", "; c\n[A]\nx=1\n\n[B]\ny=3\n", "A", nullptr, nullptr, "; c\n[B]\ny=3\n"},
        EditCase{"DeleteMissingKeyChangesNothing", "[A]\r\nx=1", "A", "nope", nullptr, "[A]\r\nx=1"}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

TEST_F(ProfileTest, NewFileAndFolderAreTheOwnersAlone) {
    std::string windir = dir_ + "/deeper/lumivar";
    setenv("LUMIVAR_WINDIR", windir.c_str(), 1);
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "ABC", "control.ini"));
    struct stat st;
    ASSERT_EQ(stat((windir + "/control.ini").c_str(), &st), 0);
    // The mask drops the file type. A file made with the usual 0666 and a umask of 022 would show
    // 0644 and let others read the password.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(windir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(lvtest::ReadFile(windir + "/control.ini"), "[ScreenSaver]\nPassword=ABC\n");
    // Deleting from a file that does not exist creates nothing.
    EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, "fresh.ini"));
    EXPECT_FALSE(fs::exists(windir + "/fresh.ini"));
}

TEST_F(ProfileTest, RewriteKeepsPermissionBitsAndSymlink) {
    Put("[A]\nx=1\n", "real.ini");
    chmod(Path("real.ini").c_str(), 0644);
    // If the edit replaced control.ini by name, the link would become a plain file and real.ini
    // would keep x=1. The 0644 differs from the 0600 a new file gets, so the old bits must be
    // carried over.
    ASSERT_EQ(symlink("real.ini", Path().c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", "control.ini"));
    EXPECT_TRUE(fs::is_symlink(Path()));
    EXPECT_EQ(Contents("real.ini"), "[A]\nx=2\n");
    struct stat st;
    ASSERT_EQ(stat(Path("real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(ProfileTest, FailedWriteLeavesOldFileWhole) {
    const std::string old = "; keep me\n[ScreenSaver]\nPassword=OLD\n";
    Put(old);
    // A file size limit below what the new text needs: the write of the new
    // file fails part way, as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process; ignored, it lets the oversized write return an
    // error.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering only the soft limit allows it to be raised again below. The 4000-byte value cannot
    // fit in 1024.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string big(4000, 'Q');
    BOOL ok = WritePrivateProfileString("ScreenSaver", "Password", big.c_str(), "control.ini");
    // Lifted before the results are checked, so the limit cannot touch the rest of the run.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Contents(), old);
    // No half-written temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, UnusableWindowsDirectoryFailsCleanly) {
    Put("not a folder", "plain");
    setenv("LUMIVAR_WINDIR", Path("plain").c_str(), 1);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    EXPECT_EQ(Get("A", "k", "dflt", 10).first, "dflt");
    EXPECT_EQ(Contents("plain"), "not a folder");
    unsetenv("LUMIVAR_WINDIR");
    setenv("LUMIVAR_WINDIR", (Path("plain") + "/sub").c_str(), 1);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "control.ini"));
}

TEST_F(ProfileTest, HostileFilesGiveDefaultsOrWhatTheyHold) {
    // Not regular files: read as missing, never replaced.
    fs::create_directory(Path());
    EXPECT_EQ(Get("A", "k", "dflt", 10).first, "dflt");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    EXPECT_TRUE(fs::is_directory(Path()));
    fs::remove(Path());

    ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
    EXPECT_EQ(Get("A", "k", "dflt", 10).first, "dflt");  // must not wait for a writer
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    EXPECT_TRUE(fs::is_fifo(Path()));
    fs::remove(Path());

    // Larger than any profile should be: not read, and not destroyed by a write.
    Put("[A]\nk=v\n");
    // Grows the file with NUL bytes to 17 MiB. The k=v at its start is still intact, so getting
    // the default below shows that the file was refused as a whole.
    fs::resize_file(Path(), 17u << 20);
    EXPECT_EQ(Get("A", "k", "dflt", 10).first, "dflt");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "w", "control.ini"));
    EXPECT_EQ(fs::file_size(Path()), 17u << 20);

    // Odd but readable contents give what they hold.
    std::string longLine(3u << 20, 'x');
    // The s suffix keeps the NUL bytes in the text; a plain literal would end at the first one.
    // The last line has no newline, and its value must still be found past the 3 MiB line.
    Put("\0\0\xff[A]\n"s + longLine + "\n[B]\nk=" + longLine.substr(0, 100) + "\n\0bin=ary\n[C]\nk=last"s);
    EXPECT_EQ(Get("B", "k", "", 1000).second, 100);
    EXPECT_EQ(Get("C", "k", "", 10).first, "last");
    EXPECT_EQ(Get("A", "k", "none", 10).first, "none");
    ASSERT_TRUE(WritePrivateProfileString("C", "k", "new", "control.ini"));
    EXPECT_EQ(Get("C", "k", "", 10).first, "new");
    EXPECT_EQ(Get("B", "k", "", 1000).second, 100);
}

TEST_F(ProfileTest, WritesThatCouldNotReadBackAreRefused) {
    Put("[A]\nk=1\n");
    // What some of these would do if written: the line break would split the value over two lines,
    // a=b would read back as key a, a blank key would be trimmed to nothing, and A] would close
    // the header early.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "two\nlines", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "k\r", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "a=b", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", " ", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A]", "k", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", nullptr));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", ""));
    EXPECT_EQ(Contents(), "[A]\nk=1\n");
}

TEST_F(ProfileTest, FileNamedWithAPathGoesThroughDosNames) {
    fs::create_directories(dir_ + "/Apps/Saver");
    lvtest::WriteFile(dir_ + "/Apps/Saver/Setup.INI", "[Opts]\nSpeed=4\n");
    std::string dos = "z:" + dir_ + "\\apps\\saver\\setup.ini";
    for (char& ch : dos)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(GetPrivateProfileInt("opts", "speed", 0, dos.c_str()), 4);
    ASSERT_TRUE(WritePrivateProfileString("Opts", "Speed", "5", dos.c_str()));
    // The edit has to land in the file found under its real spelling, not in a new setup.ini
    // beside it.
    EXPECT_EQ(lvtest::ReadFile(dir_ + "/Apps/Saver/Setup.INI"), "[Opts]\nSpeed=5\n");
    // The bare name matches a file in the Windows directory in any case, too.
    Put("[A]\nk=v\n", "CONTROL.INI");
    EXPECT_EQ(Get("A", "k", "", 10).first, "v");
}

TEST_F(ProfileTest, NullSectionOrKeyListsNames) {
    // Sections that differ only in case are one: One is listed once in its first spelling, and its
    // keys come from both, a and B from the first and c from the second.
    Put("[One]\na=1\nB=2\na=3\n[Two]\n[one]\nc=4\n");
    auto [sections, n1] = std::make_pair(std::string(64, '#'), 0);
    n1 = GetPrivateProfileString(nullptr, nullptr, "", sections.data(), 64, "control.ini");
    // The count takes in the NUL after each name but not the closing one: One and Two with their
    // NULs make 8, so nine bytes are compared.
    EXPECT_EQ(sections.substr(0, size_t(n1) + 1), "One\0Two\0\0"s);
    std::string keys(64, '#');
    int n2 = GetPrivateProfileString("ONE", nullptr, "", keys.data(), 64, "control.ini");
    EXPECT_EQ(keys.substr(0, size_t(n2) + 1), "a\0B\0c\0\0"s);
    std::string small(5, '#');
    // The whole list needs 7 bytes. Cut to 5, it still ends in two NULs, and the count of 3 leaves
    // out both.
    EXPECT_EQ(GetPrivateProfileString("one", nullptr, "", small.data(), 5, "control.ini"), 3);
    EXPECT_EQ(small, "a\0B\0\0"s);
}

}  // namespace

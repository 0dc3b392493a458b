// The scene tool and the recorder under hostile inputs and failing outputs:
// what is no file is refused before it is read, a file is read no further than
// its format allows, a full disk or a file size limit leaves an older output as
// it was, and a recording that cannot be written goes on being a valid GIF.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "image/bmp_builder.h"
#include "scenetool/picture_maker.h"
#include "scenetool/scenetool_fixture.h"

namespace {

namespace fs = std::filesystem;
using scenetest::RunLimits;
using scenetest::ToolRun;

// A cap on a run's address space where the build allows one (AddressSanitizer
// reserves terabytes), and a bound on its peak resident memory in every build.
constexpr uint64_t kAddressCap = uint64_t(2) << 30;
constexpr long kRssBoundKb = 300 * 1024;

RunLimits Capped() {
    RunLimits l;
    if (!scenetest::kSanitized) l.addressSpace = kAddressCap;
    l.guardSeconds = 60;
    return l;
}

// The files in a folder, by name.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A picture big enough that its scene file fills a few kilobytes.
std::string Picture(const std::string& dir) {
    std::string png = dir + "/picture.png";
    scenetest::WritePng(png, 160, 120, [](int x, int y) { return uint32_t(x * 1601 + y * 40503) & 0xFFFFFF; });
    return png;
}

// Inputs that are no file: refused at once, whichever command meets them.
TEST(Faults, InputsThatAreNoFileAreRefusedBeforeTheyAreRead) {
    const std::string dir = lvtest::MakeTempDir();
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* kind;
    } inputs[] = {{"/dev/zero", "is a character device"}, {fifo, "is a FIFO"}, {dir, "is a directory"}};
    for (const auto& in : inputs) {
        const std::vector<std::vector<std::string>> commands = {
            {"show", in.path},
            {"make", dir + "/out.lmv", "--image", in.path},
            {"still", dir + "/out.bmp", "--image", in.path},
            {"preview", in.path, dir + "/out.gif"},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + in.path);
            ToolRun r = scenetest::RunScene(args, Capped());
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.exitCode, 2) << r.err;
            EXPECT_NE(r.err.find(in.kind), std::string::npos) << r.err;
            EXPECT_LT(r.maxRssKb, kRssBoundKb);
        }
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"fifo"});
}

// Outputs that are no file: refused before any work, never opened.
TEST(Faults, OutputsThatAreNoFileAreRefused) {
    const std::string dir = lvtest::MakeTempDir();
    const std::string png = Picture(dir);
    ASSERT_EQ(mkfifo((dir + "/pipe.lmv").c_str(), 0600), 0);
    fs::create_directories(dir + "/folder.bmp");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"make", dir + "/pipe.lmv", "--image", png}, "pipe.lmv is a FIFO, not a file that can be written"},
        {{"still", dir + "/folder.bmp", "--image", png}, "folder.bmp is a directory, not a file that can be written"},
        {{"make", dir + "/none/x.lmv", "--image", png}, "the folder " + dir + "/none/ does not exist"},
        {{"preview", "random", dir + "/pipe.lmv"}, "pipe.lmv is a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ToolRun r = scenetest::RunScene(c.args, Capped());
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A huge sparse file is read no further than its header: a gigabyte that
// begins like a BMP or a PNG picture is refused at once, and a small bitmap
// followed by a gigabyte of nothing is read as the small bitmap it is.
TEST(Faults, HugeFilesAreReadNoFurtherThanTheirFormatAllows) {
    const std::string dir = lvtest::MakeTempDir();
    auto sparse = [&](const std::string& name, const std::string& head) {
        std::string path = dir + "/" + name;
        lvtest::WriteFile(path, head);
        EXPECT_EQ(truncate(path.c_str(), off_t(1) << 30), 0);
        return path;
    };
    bmptest::Image im = bmptest::MakeImage(16, 16, 8);
    im.colors = {0x000000, 0xFFFFFF};
    const std::string zerosBmp = sparse("zeros.bmp", "BM");
    const std::string zerosPng = sparse("zeros.png", "\x89PNG\r\n\x1a\n");
    const std::string tailBmp = sparse("tail.bmp", bmptest::BmpFile(im));
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"make", dir + "/a.lmv", "--image", zerosBmp}, 2, "the BMP file's header is not one the saver reads"},
        {{"still", dir + "/a.bmp", "--image", zerosPng}, 2, "the PNG picture cannot be read"},
        // The saver itself takes the whole rest of the file, and refuses a gigabyte.
        {{"show", zerosBmp}, 1, "there is not enough memory for the bitmap (check no-memory, byte 14)"},
        {{"make", dir + "/b.lmv", "--image", tailBmp}, 0, "a 16x16 BMP picture, kept at its size"},
        {{"show", tailBmp}, 1, "there is not enough memory for the bitmap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        ToolRun r = scenetest::RunScene(c.args, Capped());
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_LT(r.maxRssKb, kRssBoundKb);
    }
}

// A small file system of its own for this test process: a tmpfs mounted in a
// private mount namespace, gone when the process ends. Empty when this
// machine does not allow one (no privilege to mount).
std::string SmallDisk(size_t bytes) {
    static bool unshared = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!unshared) return "";
    std::string dir = lvtest::MakeTempDir();
    std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return "";
    return dir;
}

// Fills what is left of a file system, but for `spare` bytes.
void Fill(const std::string& dir, size_t spare) {
    int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) == ssize_t(block.size())) {
    }
    const off_t size = lseek(fd, 0, SEEK_END);
    EXPECT_EQ(ftruncate(fd, size > off_t(spare) ? size - off_t(spare) : 0), 0);
    close(fd);
}

struct FullDisk {
    const char* name;
    bool tmpfs;  // else a file size limit
};

void PrintTo(const FullDisk& c, std::ostream* os) { *os << c.name; }

class FullDiskTest : public ::testing::TestWithParam<FullDisk> {
protected:
    // A folder where at most about `room` more bytes can be written, and the
    // limits for a run there.
    bool Prepare(size_t room) {
        if (GetParam().tmpfs) {
            dir_ = SmallDisk(size_t(256) << 10);
            if (dir_.empty()) return false;
        } else {
            dir_ = lvtest::MakeTempDir();
            limits_.fileSize = room;
        }
        return true;
    }
    void FillAllBut(size_t room) {
        if (GetParam().tmpfs) Fill(dir_, room);
    }
    std::string dir_;
    RunLimits limits_;
};

// `make` over an older file, on a disk too full for the new one: the older
// file stays as it was, and no temporary file is left behind.
TEST_P(FullDiskTest, MakeLeavesTheOlderFileAsItWas) {
    if (!Prepare(4096)) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string picture = Picture(lvtest::MakeTempDir());
    const std::string out = dir_ + "/rose.lmv";
    bmptest::Scene sc;
    const std::string older = bmptest::SceneRecord(sc) + bmptest::BmpFile(bmptest::MakeImage(8, 8, 8));
    lvtest::WriteFile(out, older);
    FillAllBut(4096);
    ToolRun r = scenetest::RunScene({"make", out, "--image", picture}, limits_);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().tmpfs ? "No space left on device" : "File too large"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(out + " is left as it was"), std::string::npos) << r.err;
    EXPECT_EQ(lvtest::ReadFile(out), older);
    for (const std::string& name : Names(dir_)) EXPECT_TRUE(name == "rose.lmv" || name == "filler") << name;
}

// Reads a GIF with giflib: its frames and their length.
struct GifRead {
    bool valid = false;
    int frames = 0;
    int width = 0, height = 0;
    uint32_t ms = 0;
};

GifRead ReadGif(const std::string& path) {
    GifRead g;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return g;
    g.valid = DGifSlurp(gif) == GIF_OK;
    g.frames = gif->ImageCount;
    g.width = gif->SWidth;
    g.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        g.ms += uint32_t(gcb.DelayTime) * 10;
    }
    DGifCloseFile(gif, &error);
    // The file ends with the GIF trailer.
    std::string bytes = lvtest::ReadFile(path);
    g.valid = g.valid && !bytes.empty() && bytes.back() == ';';
    return g;
}

// The random scene recorded for eight virtual seconds onto a disk that fills
// after about four: the run goes on (the snapshot at six seconds is taken),
// the GIF ends at its last whole frame and reads back, and the exit code says
// that the recording failed.
TEST_P(FullDiskTest, ARecordingStopsAtItsLastWholeFrameAndTheRunGoesOn) {
    if (!Prepare(40000)) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string work = lvtest::MakeTempDir();
    lvtest::WriteFile(work + "/script", "6000 snapshot " + work + "/late.png\n8000 key Escape\n");
    FillAllBut(40000);
    const std::string gif = dir_ + "/run.gif";
    ToolRun r = scenetest::RunBinary(LUMIVAR_BINARY, {"--record", gif},
                                     {{"LUMIVAR_WINDIR", work}, {"LUMIVAR_SCRIPT", work + "/script"}, {"LUMIVAR_TIME", "5"}},
                                     limits_);
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_NE(r.err.find("the recording stops at its last whole frame"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the run goes on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("closed as a valid GIF"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(work + "/late.png")) << "the run went on after the recording stopped";
    GifRead read = ReadGif(gif);
    EXPECT_TRUE(read.valid);
    EXPECT_GT(read.frames, 2);
    EXPECT_EQ(read.width, 640);
    EXPECT_LT(read.ms, 8000u);
}

// A protected saver is never ended by its recording: it runs on, asking for
// the password, until its time limit.
TEST_P(FullDiskTest, AProtectedSaverRunsOnAfterItsRecordingStops) {
    if (!Prepare(40000)) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string work = lvtest::MakeTempDir();
    lvtest::WriteFile(work + "/control.ini", "[ScreenSaver.Lumivar]\nPWProtected=1\n");
    lvtest::WriteFile(work + "/script", "6000 key Escape\n7000 snapshot " + work + "/late.png\n");
    FillAllBut(40000);
    const std::string gif = dir_ + "/run.gif";
    ToolRun r = scenetest::RunBinary(LUMIVAR_BINARY, {"--record", gif},
                                     {{"LUMIVAR_WINDIR", work}, {"LUMIVAR_SCRIPT", work + "/script"},
                                      {"LUMIVAR_TIME", "5"}, {"LUMIVAR_TIME_LIMIT", "9"}},
                                     limits_);
    EXPECT_EQ(r.exitCode, 3) << r.err;  // the time limit, not the recording, ended it
    EXPECT_NE(r.err.find("the run goes on"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(work + "/late.png"));
    EXPECT_TRUE(ReadGif(gif).valid);
}

// `preview` onto a full disk reports the saver's failure and leaves an older
// preview as it was.
TEST_P(FullDiskTest, PreviewReportsTheFailureAndKeepsTheOlderFile) {
    if (!Prepare(40000)) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string out = dir_ + "/random.gif";
    lvtest::WriteFile(out, "an older preview");
    FillAllBut(40000);
    ToolRun r = scenetest::RunScene({"preview", "random", out, "--seconds", "8", "--size", "640x480"}, limits_);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("could not write the recording to its end"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(out + " is left as it was"), std::string::npos) << r.err;
    EXPECT_EQ(lvtest::ReadFile(out), "an older preview");
    for (const std::string& name : Names(dir_)) EXPECT_TRUE(name == "random.gif" || name == "filler") << name;
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest,
                         ::testing::Values(FullDisk{"small_tmpfs", true}, FullDisk{"file_size_limit", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

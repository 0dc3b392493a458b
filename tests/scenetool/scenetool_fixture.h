// What the scene tool's tests share: the platform up offscreen as the tool
// brings it up, a private folder, PNG pictures written with libpng, and runs of
// the lumivar-scene binary.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/lvtest.h"
#include "tool.h"

namespace scenetest {

// Writes a width x height RGB PNG whose pixels come from colour(x, y) (0x00RRGGBB).
inline void WritePng(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& colour) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
}

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the lumivar-scene binary with the arguments.
inline ToolRun RunScene(const std::vector<std::string>& args) {
    std::string dir = lvtest::MakeTempDir();
    std::string outPath = dir + "/out", errPath = dir + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(127);
        std::vector<char*> argv{const_cast<char*>(LUMIVAR_SCENE_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(LUMIVAR_SCENE_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ToolRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = lvtest::ReadFile(outPath);
    r.err = lvtest::ReadFile(errPath);
    return r;
}

// The platform up as `show` brings it up, and a private folder.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(scenetool::StartOffscreenPlatform(&error)) << error;
        dir_ = lvtest::MakeTempDir();
    }
    void TearDown() override { scenetool::StopOffscreenPlatform(); }
    std::string Put(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        lvtest::WriteFile(path, bytes);
        return path;
    }
    std::string dir_;
};

}  // namespace scenetest

// lumivar-scene's command line.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "tool.h"

extern char** environ;

namespace scenetool {

namespace {

const char kUsage[] =
    "usage: lumivar-scene make OUT.lmv --image PICTURE [--size WxH] [--steps DX[,DY]] [--start X,Y]\n"
    "                         [--speed N] [--rop NAME] [--beep] [--interval MS] [--colors N] [--dither]\n"
    "       lumivar-scene still OUT.bmp --image PICTURE [--interval MS] [--keep RRGGBB[,RRGGBB]]\n"
    "                         [--order brightness|picture] [--colors N] [--dither]\n"
    "       lumivar-scene show FILE [--json]\n"
    "       lumivar-scene preview FILE|random OUT.gif [--seconds S] [--size WxH] [--seed T] [--fps N]\n"
    "raster modes: srccopy, srcinvert, srccopy-trail, srcerase (or 0 to 3)\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "lumivar-scene: %s\n", message.c_str());
    return 2;
}

bool ParseLong(const std::string& text, long long* value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One number in lo..hi; error names the option and its range.
bool Number(const std::string& option, const std::string& text, long long lo, long long hi, long long* value,
            std::string* error) {
    if (!ParseLong(text, value) || *value < lo || *value > hi) {
        *error = option + " '" + text + "' is out of range: expected a whole number from " + std::to_string(lo) +
                 " to " + std::to_string(hi);
        return false;
    }
    return true;
}

// Two numbers joined by sep ("640x480", "3,-2"); one alone stands for both when single.
bool Pair(const std::string& option, const std::string& text, char sep, long long lo, long long hi, bool single,
          long long* a, long long* b, std::string* error) {
    size_t at = text.find(sep);
    if (at == std::string::npos) {
        if (!single) {
            *error = option + " '" + text + "' needs two numbers joined by '" + std::string(1, sep) + "'";
            return false;
        }
        if (!Number(option, text, lo, hi, a, error)) return false;
        *b = *a;
        return true;
    }
    return Number(option, text.substr(0, at), lo, hi, a, error) &&
           Number(option, text.substr(at + 1), lo, hi, b, error);
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    f.close();
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Options of the form --name VALUE or --flag, after the positional words.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
};

bool ParseOptions(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& withValue,
                  const std::vector<std::string>& flags, Options* o, std::string* error) {
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                o->values[name] = "1";
            } else if (std::find(withValue.begin(), withValue.end(), name) != withValue.end()) {
                if (i + 1 >= args.size()) {
                    *error = a + " needs a value";
                    return false;
                }
                o->values[name] = args[++i];
            } else {
                *error = "unknown option " + a;
                return false;
            }
        } else {
            o->positional.push_back(a);
        }
    }
    return true;
}

bool LoadAndReduce(const Options& o, int maxColors, Picture* picture, std::string* error) {
    auto image = o.values.find("image");
    if (image == o.values.end()) {
        *error = "--image PICTURE is needed";
        return false;
    }
    long long colors = maxColors;
    if (auto c = o.values.find("colors"); c != o.values.end() && !Number("--colors", c->second, 2, maxColors, &colors, error))
        return false;
    return LoadPicture(image->second, picture, error) &&
           ReducePicture(picture, int(colors), o.values.count("dither") != 0, error);
}

int Make(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {"image", "size", "steps", "start", "speed", "rop", "interval", "colors"},
                      {"beep", "dither"}, &o, &error))
        return Fail(error);
    if (o.positional.size() != 1) return Fail("make needs one output file, such as sky.lmv");
    Picture picture;
    if (!LoadAndReduce(o, 256, &picture, &error)) return Fail(error);
    SceneFields f;
    long long a = 0, b = 0;
    f.cx = picture.width;
    f.cy = picture.height;
    if (auto v = o.values.find("size"); v != o.values.end()) {
        if (!Pair("--size", v->second, 'x', 1, 8192, false, &a, &b, &error)) return Fail(error);
        f.cx = int(a);
        f.cy = int(b);
    }
    if (auto v = o.values.find("steps"); v != o.values.end()) {
        if (!Pair("--steps", v->second, ',', -4096, 4096, true, &a, &b, &error)) return Fail(error);
        f.dx = int(a);
        f.dy = int(b);
    }
    if (auto v = o.values.find("start"); v != o.values.end()) {
        if (!Pair("--start", v->second, ',', 0, 8191, false, &a, &b, &error)) return Fail(error);
        f.x = int(a);
        f.y = int(b);
    }
    if (auto v = o.values.find("speed"); v != o.values.end()) {
        if (!Number("--speed", v->second, 0, 255, &a, &error)) return Fail(error);
        f.speed = int(a);
    }
    if (auto v = o.values.find("interval"); v != o.values.end()) {
        if (!Number("--interval", v->second, 0, 4294967295LL, &a, &error)) return Fail(error);
        f.interval = a;
    }
    if (auto v = o.values.find("rop"); v != o.values.end()) {
        f.rop = RopFromName(v->second);
        if (f.rop < 0)
            return Fail("--rop '" + v->second + "' is not a raster mode: srccopy, srcinvert, srccopy-trail, srcerase");
    }
    f.beep = o.values.count("beep") != 0;
    if (!WriteBytes(o.positional[0], SceneFileBytes(f, PackedDib8(picture)), &error)) return Fail(error);
    return 0;
}

int Still(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {"image", "interval", "keep", "order", "colors"}, {"dither"}, &o, &error))
        return Fail(error);
    if (o.positional.size() != 1) return Fail("still needs one output file, such as sky.bmp");
    long long interval = 0;
    if (auto v = o.values.find("interval"); v != o.values.end() &&
                                            !Number("--interval", v->second, 0, 4294967295LL, &interval, &error))
        return Fail(error);
    std::vector<uint32_t> keep;
    if (auto v = o.values.find("keep"); v != o.values.end()) {
        std::string rest = v->second;
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string one = rest.substr(0, comma);
            unsigned value = 0;
            auto [end, ec] = std::from_chars(one.data(), one.data() + one.size(), value, 16);
            if (one.size() != 6 || ec != std::errc() || end != one.data() + one.size())
                return Fail("--keep '" + one + "' is not a colour RRGGBB such as 000000");
            keep.push_back(value);
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
        if (keep.size() > 2) return Fail("--keep takes at most two colours");
    }
    bool byBrightness = true;
    if (auto v = o.values.find("order"); v != o.values.end()) {
        if (v->second != "brightness" && v->second != "picture")
            return Fail("--order '" + v->second + "' is not brightness or picture");
        byBrightness = v->second == "brightness";
    }
    Picture picture;
    // Two entries stay out of the rotation: at most 254 colours cycle.
    if (!LoadAndReduce(o, 254, &picture, &error)) return Fail(error);
    if (!ArrangeForCycling(&picture, keep, byBrightness, &error)) return Fail(error);
    if (!WriteBytes(o.positional[0], StillFileBytes(PackedDib8(picture), uint32_t(interval)), &error))
        return Fail(error);
    return 0;
}

int Show(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {}, {"json"}, &o, &error)) return Fail(error);
    if (o.positional.size() != 1) return Fail("show needs one file");
    if (!StartOffscreenPlatform(&error)) return Fail(error);
    ShowReport r = ShowFile(o.positional[0]);
    StopOffscreenPlatform();
    std::string text = o.values.count("json") ? ShowJson(r) : ShowText(r);
    std::fputs(text.c_str(), stdout);
    return r.plays ? 0 : 1;
}

// The lumivar binary beside this one.
std::string SaverBinary() {
    if (const char* v = std::getenv("LUMIVAR_SCENE_SAVER")) return v;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "lumivar";
    return (self.parent_path() / "lumivar").string();
}

int Preview(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {"seconds", "size", "seed", "fps"}, {}, &o, &error)) return Fail(error);
    if (o.positional.size() != 2) return Fail("preview needs a file (or random) and an output GIF");
    long long seconds = 10, w = 320, h = 240, seed = 1, fps = 10;
    if (auto v = o.values.find("seconds"); v != o.values.end() && !Number("--seconds", v->second, 1, 3600, &seconds, &error))
        return Fail(error);
    if (auto v = o.values.find("size"); v != o.values.end() && !Pair("--size", v->second, 'x', 1, 8192, false, &w, &h, &error))
        return Fail(error);
    if (auto v = o.values.find("seed"); v != o.values.end() &&
                                        !Number("--seed", v->second, 0, 4000000000LL, &seed, &error))
        return Fail(error);
    if (auto v = o.values.find("fps"); v != o.values.end() && !Number("--fps", v->second, 1, 50, &fps, &error))
        return Fail(error);

    // A private Windows directory whose settings name a copy of the file under
    // a plain name, so that the saver's own extension test sees it as it is.
    std::string input = o.positional[0];
    char dirTemplate[] = "/tmp/lumivar-preview-XXXXXX";
    if (!mkdtemp(dirTemplate)) return Fail("cannot make a temporary folder");
    std::filesystem::path dir(dirTemplate);
    auto cleanup = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    };
    std::string image = ".random.";
    if (input != "random") {
        ShowReport r;
        if (!StartOffscreenPlatform(&error)) {
            cleanup();
            return Fail(error);
        }
        r = ShowFile(input);
        StopOffscreenPlatform();
        if (!r.plays) {
            cleanup();
            std::fputs(ShowText(r).c_str(), stderr);
            return Fail(input + " would not play: the preview would show the random scene");
        }
        std::string name = r.kind == "scene" ? "PREVIEW.LMV" : "PREVIEW.BMP";
        std::error_code ec;
        std::filesystem::copy_file(input, dir / name, ec);
        if (ec) {
            cleanup();
            return Fail("cannot copy " + input);
        }
        image = "Y:\\" + std::string(r.kind == "scene" ? "preview.lmv" : "preview.bmp");
    }
    {
        std::ofstream ini(dir / "control.ini");
        ini << "[ScreenSaver.Lumivar]\r\nImageFile=" << image << "\r\nPWProtected=0\r\n";
        std::ofstream script(dir / "script");
        script << seconds * 1000 << " key Escape\n";
    }

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        if (kv.compare(0, 8, "LUMIVAR_") == 0) continue;  // a preview is the same wherever it is made
        env.push_back(kv);
    }
    env.push_back("LUMIVAR_BACKEND=offscreen");
    env.push_back("LUMIVAR_SCREEN=" + std::to_string(w) + "x" + std::to_string(h));
    env.push_back("LUMIVAR_TIME=" + std::to_string(seed));
    env.push_back("LUMIVAR_WINDIR=" + dir.string());
    env.push_back("LUMIVAR_DRIVE_Y=" + dir.string());
    env.push_back("LUMIVAR_SCRIPT=" + (dir / "script").string());
    env.push_back("LUMIVAR_TIME_LIMIT=" + std::to_string(seconds + 5));
    env.push_back("LUMIVAR_RECORD=" + o.positional[1]);
    env.push_back("LUMIVAR_RECORD_FPS=" + std::to_string(fps));
    std::string saver = SaverBinary();
    std::vector<char*> argv{const_cast<char*>(saver.c_str()), nullptr};
    std::vector<char*> envp;
    for (std::string& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        cleanup();
        return Fail("cannot start " + saver);
    }
    if (pid == 0) {
        execve(saver.c_str(), argv.data(), envp.data());
        std::fprintf(stderr, "lumivar-scene: cannot run %s: %s\n", saver.c_str(), std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    cleanup();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("the saver did not finish the preview (" +
                    (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                       : "signal " + std::to_string(WTERMSIG(status))) +
                    ")");
    return 0;
}

}  // namespace

int RunTool(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string& verb = args[0];
    if (verb == "make") return Make(args);
    if (verb == "still") return Still(args);
    if (verb == "show") return Show(args);
    if (verb == "preview") return Preview(args);
    std::fputs(kUsage, stderr);
    return Fail("unknown command '" + verb + "'");
}

}  // namespace scenetool

// lumivar-scene's command line.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
#include <sstream>

#include "host/printable.h"
#include "tool.h"

// The process's environment, which Preview copies without its LUMIVAR_ entries for the saver it
// starts.
extern char** environ;

namespace scenetool {

using lv::host::Printable;

namespace {

#ifndef LUMIVAR_VERSION
#define LUMIVAR_VERSION "unknown"
#endif

const char kUsage[] =
    "usage: lumivar-scene make OUT.lmv --image PICTURE [--fit WxH] [--size WxH] [--steps DX[,DY]] [--start X,Y]\n"
    "                         [--speed N] [--rop NAME] [--beep] [--interval MS] [--colors N] [--dither] [--quiet]\n"
    "       lumivar-scene still OUT.bmp --image PICTURE [--fit WxH] [--interval MS] [--keep RRGGBB[,RRGGBB]]\n"
    "                         [--order brightness|picture] [--colors N] [--dither] [--quiet]\n"
    "       lumivar-scene show FILE [--json]\n"
    "       lumivar-scene preview FILE|random OUT.gif [--seconds S] [--size WxH] [--seed T] [--fps N] [--quiet]\n"
    "       lumivar-scene --version\n"
    "pictures: JPEG, PNG, GIF, WebP, TIFF or BMP\n"
    "raster modes: srccopy, srcinvert, srccopy-trail, srcerase (or 0 to 3)\n";

// The box a picture is scaled into when no --fit is given: a sprite that
// leaves room to move on a 640x480 screen, a still image that fills one.
constexpr int kSpriteBoxWidth = 160, kSpriteBoxHeight = 120;
constexpr int kStillBoxWidth = 640, kStillBoxHeight = 480;

// The colours a 256-colour display gives a picture besides its 20 fixed ones:
// a colour table with more entries would show its last ones as the nearest
// colours already given.
constexpr int kDisplayColours = 236;

// The exit code of a recording that the saver could not write to its end.
constexpr int kSaverRecordingFailed = 5;

// Returns the exit code so that a command can end with "return Fail(...)". Code 2 stands for wrong
// usage and failed work alike; show keeps 1 for a file that does not play.
int Fail(const std::string& message) {
    std::fprintf(stderr, "lumivar-scene: %s\n", message.c_str());
    return 2;
}

// The whole text has to be the number: "12" and "-3" pass, while "12x", " 12", "+12", an empty
// text and a value too large for long long fail.
bool ParseLong(const std::string& text, long long* value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One number in lo..hi; error names the option and its range.
bool Number(const std::string& option, const std::string& text, long long lo, long long hi, long long* value,
            std::string* error) {
    // Text that is no number gets the same message as a number outside the range. After a failure
    // *value may hold the rejected number, so callers must not use it.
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
    // Splits at the first separator: "640x480" gives 640 and 480. "1,2,3" fails, because "2,3" is
    // left as the second number.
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

// Options of the form --name VALUE or --flag, after the positional words.
struct Options {
    std::vector<std::string> positional;
    // Keyed by the name without its dashes. A flag is stored as "1", and an option given twice
    // keeps its last value.
    std::map<std::string, std::string> values;
};

bool ParseOptions(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& withValue,
                  const std::vector<std::string>& flags, Options* o, std::string* error) {
    // The commands pass from = 1 to skip their own name. Words and options may be mixed in any
    // order.
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare "--" is too short for this branch and is refused below as unknown, while a single
        // "-" counts as a positional word.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
                o->values[name] = "1";
            } else if (std::find(withValue.begin(), withValue.end(), name) != withValue.end()) {
                if (i + 1 >= args.size()) {
                    *error = a + " needs a value";
                    return false;
                }
                // The next word is taken as it is, even with a leading dash, so that "--steps
                // -3,2" works.
                o->values[name] = args[++i];
            } else {
                *error = "unknown option " + a;
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else {
            o->positional.push_back(a);
        }
    }
    return true;
}

std::string WithCommas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: in 1234567 before the
        // digits with 6 and 3 left, giving 1,234,567.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// What make and still share: the output's name and folder checked before any
// work, the picture read, scaled and reduced with progress on a terminal.
struct Job {
    std::string out;
    std::string image;
    LoadOptions load;
    // Decides whether RunJob names --fit or the command's own default as the reason for the box.
    bool fitGiven = false;
    // Silences progress and the report lines; errors and the note about the folder still go to
    // stderr.
    bool quiet = false;
    int maxColors = 256;
    bool dither = false;
};

// Reads positional[0] without a check, so callers must have counted the words before. maxColors is
// both the default and the upper limit of --colors.
bool PrepareJob(const Options& o, SaverKind kind, int maxColors, int boxW, int boxH, Job* job, std::string* error) {
    job->out = o.positional[0];
    job->quiet = o.values.count("quiet") != 0;
    job->dither = o.values.count("dither") != 0;
    std::string refused = RefuseOutputName(job->out, kind);
    // The comma operator stores the message and makes the result false in a single statement.
    if (!refused.empty()) return *error = refused, false;
    if (!CheckOutput(job->out, error)) return false;
    auto image = o.values.find("image");
    if (image == o.values.end()) return *error = "--image PICTURE is needed", false;
    job->image = image->second;
    long long colors = maxColors;
    if (auto c = o.values.find("colors"); c != o.values.end() && !Number("--colors", c->second, 2, maxColors, &colors, error))
        return false;
    job->maxColors = int(colors);
    job->load.fitWidth = boxW;
    job->load.fitHeight = boxH;
    if (auto v = o.values.find("fit"); v != o.values.end()) {
        long long w = 0, h = 0;
        if (!Pair("--fit", v->second, 'x', 1, kMaxOutputSide, false, &w, &h, error)) return false;
        job->load.fitWidth = int(w);
        job->load.fitHeight = int(h);
        // A box given by the user also asks for a smaller picture to be enlarged to it.
        job->load.enlarge = true;
        job->fitGiven = true;
    }
    return true;
}

// Reads and reduces the picture, and says what was done with its size.
bool RunJob(Job* job, const char* boxReason, Picture* picture, std::string* error) {
    Progress progress(!job->quiet);
    // Points to a local object, so this pointer must not be used after RunJob returns.
    job->load.progress = &progress;
    LoadReport report;
    // The reduction runs only when loading succeeded, and either one leaves its message in *error.
    bool good = LoadPicture(job->image, job->load, picture, &report, error) &&
                ReducePicture(picture, job->maxColors, job->dither, error, &progress);
    // Cleared on failure too, and before anything is printed, so that no message lands on the
    // progress line.
    progress.Clear();
    if (!good) return false;
    if (job->quiet) return true;
    std::string line = Printable(job->image) + ": a " + SizeText(report.width, report.height) + " " +
                       FormatName(report.format) + " picture";
    // Orientation 1 is the upright one in Exif, so only higher values mean that the picture was
    // turned.
    if (report.orientation > 1) line += ", turned upright as the camera stored it (orientation " + std::to_string(report.orientation) + ")";
    const std::string box = SizeText(job->load.fitWidth, job->load.fitHeight);
    if (picture->width == report.width && picture->height == report.height)
        line += ", kept at its size, which fits within " + box;
    else
        line += ", scaled to " + SizeText(picture->width, picture->height) + " to fit within " + box;
    line += job->fitGiven ? " (--fit)" : std::string(" (") + boxReason + "; --fit WxH chooses another size)";
    std::printf("%s\n", line.c_str());
    return true;
}

// Writes the file and says what it holds.
bool Finish(const Job& job, SaverKind kind, const std::string& bytes, const std::string& what, std::string* error) {
    // The file is written before anything is said, so the "wrote" line appears only for an output
    // that is in place.
    if (!WriteAtomically(job.out, bytes, error)) return false;
    if (!job.quiet) std::printf("wrote %s: %s, %s bytes\n", Printable(job.out).c_str(), what.c_str(), WithCommas(bytes.size()).c_str());
    // Brings the line above out before the note on stderr when both streams go to the same place,
    // since stdout may be buffered.
    std::fflush(stdout);
    std::string note = FolderNote(job.out, kind);
    if (!note.empty()) std::fprintf(stderr, "lumivar-scene: note: %s\n", note.c_str());
    return true;
}

std::string Colours(size_t n) { return std::to_string(n) + (n == 1 ? " colour" : " colours"); }

// Checks all its options before RunJob, so that a mistyped number fails before the slow work on
// the picture. The reduced picture is then packed as a bitmap behind the scene's fields and handed
// to Finish.
int Make(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {"image", "fit", "size", "steps", "start", "speed", "rop", "interval", "colors"},
                      {"beep", "dither", "quiet"}, &o, &error))
        return Fail(error);
    if (o.positional.size() != 1) return Fail("make needs one output file, such as sky.lmv");
    Job job;
    if (!PrepareJob(o, SaverKind::Scene, kDisplayColours, kSpriteBoxWidth, kSpriteBoxHeight, &job, &error)) return Fail(error);
    // Options that are not given leave this struct's own defaults in place.
    SceneFields f;
    long long a = 0, b = 0;
    bool sizeGiven = false;
    if (auto v = o.values.find("size"); v != o.values.end()) {
        if (!Pair("--size", v->second, 'x', 1, 8192, false, &a, &b, &error)) return Fail(error);
        f.cx = int(a);
        f.cy = int(b);
        sizeGiven = true;
    }
    if (auto v = o.values.find("steps"); v != o.values.end()) {
        // One number stands for both directions: "--steps 3" gives 3 and 3. Steps may be negative,
        // unlike the start position below.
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
        // The upper limit is the largest unsigned 32-bit value, 2^32 - 1.
        if (!Number("--interval", v->second, 0, 4294967295LL, &a, &error)) return Fail(error);
        f.interval = a;
    }
    if (auto v = o.values.find("rop"); v != o.values.end()) {
        f.rop = RopFromName(v->second);
        // A negative result marks an unknown name and must not reach the file.
        if (f.rop < 0)
            return Fail("--rop '" + v->second + "' is not a raster mode: srccopy, srcinvert, srccopy-trail, srcerase");
    }
    f.beep = o.values.count("beep") != 0;

    Picture picture;
    if (!RunJob(&job, "the size make picks for a sprite that moves well on a 640x480 screen", &picture, &error))
        return Fail(error);
    // Without --size the sprite takes the picture's size, which is known only now that the picture
    // has been scaled.
    if (!sizeGiven) {
        f.cx = picture.width;
        f.cy = picture.height;
    }
    std::string what = "a " + SizeText(f.cx, f.cy) + " sprite";
    // The picture's own size is named only where it differs: with --size 80x60 and a 160x120
    // picture the text reads "a 80x60 sprite (its picture 160x120)".
    if (sizeGiven && (f.cx != picture.width || f.cy != picture.height))
        what += " (its picture " + SizeText(picture.width, picture.height) + ")";
    what += " in " + Colours(picture.colors.size());
    if (!Finish(job, SaverKind::Scene, SceneFileBytes(f, PackedDib8(picture)), what, &error)) return Fail(error);
    return 0;
}

// Reduces the picture, puts its colours in order for cycling and writes a bitmap that carries the
// interval. As in Make, the options are checked before the picture is read.
int Still(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {"image", "fit", "interval", "keep", "order", "colors"}, {"dither", "quiet"}, &o, &error))
        return Fail(error);
    if (o.positional.size() != 1) return Fail("still needs one output file, such as sky.bmp");
    // The first and last entries stay out of the rotation.
    Job job;
    // The picture gets at most 236 - 2 = 234 colours, so that with the two end entries the table
    // still fits into 236.
    if (!PrepareJob(o, SaverKind::Still, kDisplayColours - 2, kStillBoxWidth, kStillBoxHeight, &job, &error)) return Fail(error);
    long long interval = 0;
    if (auto v = o.values.find("interval"); v != o.values.end() &&
                                            !Number("--interval", v->second, 0, 4294967295LL, &interval, &error))
        return Fail(error);
    std::vector<uint32_t> keep;
    if (auto v = o.values.find("keep"); v != o.values.end()) {
        std::string rest = v->second;
        // Takes one colour a round: "000000,FFFFFF" gives 000000, then FFFFFF, and then the rest
        // is empty and the loop ends.
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string one = rest.substr(0, comma);
            unsigned value = 0;
            auto [end, ec] = std::from_chars(one.data(), one.data() + one.size(), value, 16);
            // Parsing alone would accept fewer digits, so the length is checked too. "0x1234" has
            // six characters but fails, because parsing stops at the x.
            if (one.size() != 6 || ec != std::errc() || end != one.data() + one.size())
                return Fail("--keep '" + one + "' is not a colour RRGGBB such as 000000");
            keep.push_back(value);
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
        // Only the first and the last entry stay still, which leaves room for two kept colours.
        if (keep.size() > 2) return Fail("--keep takes at most two colours");
    }
    bool byBrightness = true;
    if (auto v = o.values.find("order"); v != o.values.end()) {
        if (v->second != "brightness" && v->second != "picture")
            return Fail("--order '" + v->second + "' is not brightness or picture");
        byBrightness = v->second == "brightness";
    }
    Picture picture;
    if (!RunJob(&job, "the size still picks to fill a 640x480 screen", &picture, &error)) return Fail(error);
    // Has to follow the reduction, since it arranges the reduced colour table. The text below then
    // counts the colours without the two end entries: a table of 236 is reported as 234.
    if (!ArrangeForCycling(&picture, keep, byBrightness, &error)) return Fail(error);
    std::string what = "a " + SizeText(picture.width, picture.height) + " still image, " +
                       Colours(picture.colors.size() - 2) +
                       (interval ? " cycling every " + std::to_string(interval) + " ms"
                                 : std::string(" standing still (--interval MS makes them cycle)"));
    if (!keep.empty()) what += " and " + Colours(keep.size()) + " kept still";
    if (!Finish(job, SaverKind::Still, StillFileBytes(PackedDib8(picture), uint32_t(interval)), what, &error))
        return Fail(error);
    return 0;
}

int Show(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {}, {"json"}, &o, &error)) return Fail(error);
    if (o.positional.size() != 1) return Fail("show needs one file");
    // What is no file (a FIFO, a device, a folder) is refused before it is opened for reading.
    {
        // The inner block closes the file again before ShowFile is given its path.
        InputFile in;
        if (!in.Open(o.positional[0], &error)) return Fail(error);
    }
    if (!StartOffscreenPlatform(&error)) return Fail(error);
    // Has to run between start and stop of the platform; the texts below are made from the report
    // alone.
    ShowReport r = ShowFile(o.positional[0]);
    StopOffscreenPlatform();
    std::string text = o.values.count("json") ? ShowJson(r) : ShowText(r);
    std::fputs(text.c_str(), stdout);
    // Tells scripts the result: 0 when the file plays, 1 when it does not, and 2 from Fail when it
    // could not be examined.
    return r.plays ? 0 : 1;
}

// The lumivar binary beside this one.
std::string SaverBinary() {
    // Lets the environment name another saver binary, ahead of the search beside this program.
    if (const char* v = std::getenv("LUMIVAR_SCENE_SAVER")) return v;
    std::error_code ec;
    // On Linux this link leads to the running program's own file, so the folder is found whatever
    // the current directory is.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "lumivar";
    return (self.parent_path() / "lumivar").string();
}

// Runs the real saver as a child process on the offscreen backend. A temporary folder serves as
// its Windows directory, a script presses Escape when the time is up, and the saver itself records
// the GIF. The recording becomes the output only when the saver ends with code 0.
int Preview(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    if (!ParseOptions(args, 1, {"seconds", "size", "seed", "fps"}, {"quiet"}, &o, &error)) return Fail(error);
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
    const std::string input = o.positional[0], output = o.positional[1];
    if (!CheckOutput(output, &error)) return Fail(error);

    // A private Windows directory whose settings name a copy of the file under
    // a plain name, so that the saver's own extension test sees it as it is.
    char dirTemplate[] = "/tmp/lumivar-preview-XXXXXX";
    // Fills in the X's in place, which is why the template is a writable array.
    if (!mkdtemp(dirTemplate)) return Fail("cannot make a temporary folder");
    std::filesystem::path dir(dirTemplate);
    // Removes the folder on every return below. The child never runs this destructor, because it
    // ends through execve or _exit.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } cleanup{dir};
    // This value gives the random scene, as its text after the first dot is no picture extension.
    std::string image = ".random.";
    if (input != "random") {
        {
            InputFile in;
            if (!in.Open(input, &error)) return Fail(error);
        }
        if (!StartOffscreenPlatform(&error)) return Fail(error);
        // The saver turns to the random scene when it cannot play a file, so the file is examined
        // first and a useless recording avoided.
        ShowReport r = ShowFile(input);
        StopOffscreenPlatform();
        if (!r.plays) {
            std::fputs(ShowText(r).c_str(), stderr);
            return Fail(Printable(input) + " would not play: the preview would show the random scene");
        }
        std::string name = r.kind == "scene" ? "PREVIEW.LMV" : "PREVIEW.BMP";
        std::error_code ec;
        std::filesystem::copy_file(input, dir / name, ec);
        if (ec) return Fail("cannot copy " + Printable(input) + ": " + ec.message());
        // Drive Y: is mapped to the temporary folder by LUMIVAR_DRIVE_Y below. The name has a
        // single dot, whereas the input's own path may hold more.
        image = "Y:\\" + std::string(r.kind == "scene" ? "preview.lmv" : "preview.bmp");
    }
    {
        std::ofstream ini(dir / "control.ini");
        // With protection off the script's Escape ends the run; with it on, the key would open the
        // password prompt.
        ini << "[ScreenSaver.Lumivar]\r\nImageFile=" << image << "\r\nPWProtected=0\r\n";
        std::ofstream script(dir / "script");
        // Script times are in milliseconds: 10 seconds give "10000 key Escape".
        script << seconds * 1000 << " key Escape\n";
        if (!ini || !script) return Fail("cannot write the preview's settings in " + dir.string());
    }

    // The saver records into a file beside the output, which replaces an older
    // output only when the recording is whole.
    TempFile temp;
    if (!temp.Make(output, &error)) return Fail(error);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        if (kv.compare(0, 8, "LUMIVAR_") == 0) continue;  // a preview is the same wherever it is made
        env.push_back(kv);
    }
    env.push_back("LUMIVAR_BACKEND=offscreen");
    env.push_back("LUMIVAR_SCREEN=" + std::to_string(w) + "x" + std::to_string(h));
    // The seed is handed over as the saver's clock time.
    env.push_back("LUMIVAR_TIME=" + std::to_string(seed));
    env.push_back("LUMIVAR_WINDIR=" + dir.string());
    env.push_back("LUMIVAR_DRIVE_Y=" + dir.string());
    env.push_back("LUMIVAR_SCRIPT=" + (dir / "script").string());
    // A backstop 5 seconds after the Escape: a 10-second preview is stopped at 15 if the key did
    // not end it.
    env.push_back("LUMIVAR_TIME_LIMIT=" + std::to_string(seconds + 5));
    env.push_back("LUMIVAR_RECORD=" + temp.Path());
    env.push_back("LUMIVAR_RECORD_FPS=" + std::to_string(fps));
    std::string saver = SaverBinary();
    std::vector<char*> argv{const_cast<char*>(saver.c_str()), nullptr};
    std::vector<char*> envp;
    // The pointers are taken only after the last push_back to env, since growing the vector may
    // move its strings. Both env and saver must stay unchanged until execve.
    for (std::string& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);

    // Quiet, the saver's messages are kept aside (so that it draws no progress
    // bar) and passed on once it has ended.
    const bool quiet = o.values.count("quiet") != 0;
    const std::string saverErrors = (dir / "saver-errors").string();
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return Fail("cannot start " + Printable(saver) + ": " + std::strerror(errno));
    if (pid == 0) {
        if (quiet) {
            // O_CLOEXEC closes this descriptor when the saver starts; the copy that dup2 makes as
            // stderr does not inherit the flag and stays open.
            int fd = open(saverErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(127);
        }
        // Returns only on failure. The child then leaves through _exit, as a normal return would
        // run the destructors and remove files the parent still needs; the parent reports exit
        // code 127.
        execve(saver.c_str(), argv.data(), envp.data());
        std::fprintf(stderr, "lumivar-scene: cannot run %s: %s\n", saver.c_str(), std::strerror(errno));
        _exit(127);
    }
    temp.StopWith(pid);
    int status = 0;
    // A signal may interrupt the wait, and status is valid only once the child has been collected,
    // so the wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The child has been collected and its id may go to another process, so it must not stay
    // registered.
    temp.StopWith(0);
    // Passed on before the result is judged, so that the "see above" in the message below holds
    // with --quiet too.
    if (quiet) {
        std::ifstream kept(saverErrors);
        std::ostringstream text;
        text << kept.rdbuf();
        std::fputs(text.str().c_str(), stderr);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSaverRecordingFailed)
        return Fail("the saver could not write the recording to its end (see above)" + temp.Left(output));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("the saver did not finish the preview (" +
                    (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                       : "signal " + std::to_string(WTERMSIG(status))) +
                    ")" + temp.Left(output));
    // Reached only after exit code 0, so a failed run leaves an older output as it was.
    if (!temp.Keep(output, &error)) return Fail(error);
    if (!quiet) {
        struct stat st {};
        stat(output.c_str(), &st);
        std::printf("wrote %s: %s for %lld s at %lld frames a second, %s bytes\n", Printable(output).c_str(),
                    SizeText(int(w), int(h)).c_str(), seconds, fps, WithCommas(uint64_t(st.st_size)).c_str());
    }
    return 0;
}

}  // namespace

// Chooses the command by the first word and returns the program's exit code. Commands get the
// whole list, with their own name still in front, and parse from the second word on.
int RunTool(const std::vector<std::string>& args) {
    // A file size limit (ulimit -f) makes a write fail instead of ending the
    // program, so that no temporary file is left behind.
    signal(SIGXFSZ, SIG_IGN);
    if (!args.empty() && args[0] == "--version") {
        std::printf("lumivar-scene %s\n", LUMIVAR_VERSION);
        return 0;
    }
    // Help that was asked for goes to stdout with code 0; a call without arguments is an error and
    // prints the same text to stderr with code 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string& verb = args[0];
    if (verb == "make") return Make(args);
    if (verb == "still") return Still(args);
    if (verb == "show") return Show(args);
    if (verb == "preview") return Preview(args);
    // The usage comes first so that the line naming the unknown command stands last, where it is
    // seen.
    std::fputs(kUsage, stderr);
    return Fail("unknown command '" + verb + "'");
}

}  // namespace scenetool

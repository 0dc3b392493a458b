// lumivar-scene: makes scene files and still images for the saver, tells what
// a file holds and whether the saver plays it, and records previews.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scenetool {

// ---- Files in and out (io.cpp) ------------------------------------------------

// What a file is, by its first bytes.
enum class Format { Unknown, Scene, Bmp, Png, Jpeg, Gif, Webp, Tiff };
Format SniffFormat(std::string_view firstBytes);
// "a PNG picture", "a scene file", ...
const char* FormatPhrase(Format format);
// "PNG", "JPEG", ... ; "" for Unknown.
const char* FormatName(Format format);

// An input file, opened only when it is a regular file (a FIFO, device or
// directory is refused before anything is read from it), with its size and
// its first bytes. The descriptor closes with the object.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();
    // False with a one-line reason.
    bool Open(const std::string& path, std::string* error);
    int Fd() const { return fd_; }
    uint64_t Size() const { return size_; }
    const std::string& Prefix() const { return prefix_; }  // up to kPrefixBytes
    Format Kind() const { return format_; }
    // Reads count bytes at offset into out; false with a reason when the file
    // ends before them. Never reads more than count.
    bool ReadAt(uint64_t offset, size_t count, std::string* out, std::string* error) const;

    static constexpr size_t kPrefixBytes = 4096;

private:
    int fd_ = -1;
    std::string path_;
    uint64_t size_ = 0;
    std::string prefix_;
    Format format_ = Format::Unknown;
};

// What the saver makes of a file's name. The saver reads its ImageFile setting
// into 80 bytes (79 characters kept), lower-cases it, and takes everything
// after the first dot of the whole DOS path as the extension: "lmv" plays a
// scene file, "bmp" a still image, anything else nothing.
enum class SaverKind { None, Scene, Still };
SaverKind SaverKindOfPath(std::string_view dosPath);
// The extension the saver reads from a DOS path, lower-cased ("" without a dot).
std::string SaverExtensionOfPath(std::string_view dosPath);
// A host file as the saver is handed it by `lumivar --image` (and `preview`):
// its folder becomes a drive of its own, so the DOS path is "Y:\NAME".
std::string DriveDosPath(std::string_view fileName);
// The same file chosen in the Setup dialog from drive Z:, the host's root.
std::string RootDosPath(const std::string& absoluteHostPath);

// Why the saver would not play a file of this name as want (Scene or Still),
// with a name that would work; empty when it would.
std::string RefuseOutputName(const std::string& path, SaverKind want);
// A note when the file's folder keeps the saver from playing it when it is
// chosen in the Setup dialog (a dot in a folder's name, an overlong path);
// empty when there is nothing to say.
std::string FolderNote(const std::string& path, SaverKind want);
// The name, in the same folder, that the saver plays as want: the picture's
// own name with the dots of its stem turned into dashes and the extension
// .lmv or .bmp.
std::string SuggestedName(const std::string& path, SaverKind want);

// Checks that an output path can take a file: its folder exists and the path
// names a regular file or nothing yet. False with a one-line reason.
bool CheckOutput(const std::string& path, std::string* error);
// A temporary file beside an output, which takes the output's place only when
// kept. It is removed when dropped, and also when a stopping signal (SIGINT,
// SIGTERM, SIGHUP) ends the process first, as is a child process working on it.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();
    // Makes it, empty, in the folder of path (of the file path links to).
    bool Make(const std::string& path, std::string* error);
    int Fd() const { return fd_; }
    const std::string& Path() const { return temp_; }
    // A child process that writes it, stopped with this process.
    void StopWith(pid_t child);
    // Flushes it, gives it the output's permissions (an older file's, else
    // those of a new file) and renames it over the output.
    bool Keep(const std::string& path, std::string* error);
    // What becomes of the output when the temporary file is not kept.
    std::string Left(const std::string& path) const;

private:
    std::string target_, temp_;
    int fd_ = -1;
    bool existed_ = false;
    bool kept_ = false;
    bool guarded_ = false;
    unsigned mode_ = 0;
    struct sigaction old_[3];
};

// Writes bytes through a temporary file in the same folder, renamed over path
// only once complete and flushed; on any failure the temporary file is removed
// and an older file at path is left as it was. False with a one-line reason.
bool WriteAtomically(const std::string& path, const std::string& bytes, std::string* error);

// A one-line progress report on standard error, drawn only on a terminal:
// "lumivar-scene: reading photo.jpg  42%". Clear() takes the line away before
// any other output.
class Progress {
public:
    explicit Progress(bool enabled);
    ~Progress();
    void Stage(const std::string& what);
    void Percent(int percent);
    void Clear();

private:
    bool enabled_;
    std::string stage_;
    int shown_ = -1;
    bool drawn_ = false;
};

// ---- Pictures (picture.cpp) ---------------------------------------------------

// A picture as the tool handles it: colours, or indices into a colour table.
struct Picture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> rgba;      // red, green, blue, 255 for each pixel, top row first (when !indexed)
    std::vector<uint8_t> index;     // top row first (when indexed)
    std::vector<uint32_t> colors;   // the colour table as 0x00RRGGBB (when indexed), at most 256
};

// The largest picture read, in pixels (the sides may differ, each at most
// kMaxInputSide), and the largest picture written, each side.
constexpr uint64_t kMaxInputPixels = uint64_t(8192) * 8192;
constexpr int kMaxInputSide = 16384;
constexpr int kMaxOutputSide = 8192;

struct LoadOptions {
    int fitWidth = 0, fitHeight = 0;  // 0: the picture's own size
    bool enlarge = false;             // scale up too, to fill the box
    Progress* progress = nullptr;
};

// What LoadPicture found: the file's format and size (upright) and what it did.
struct LoadReport {
    Format format = Format::Unknown;
    int width = 0, height = 0;        // the picture's own size, upright
    int orientation = 1;              // the camera's stored orientation (1: upright)
};

// Reads a JPEG, PNG, GIF (its first frame), WebP or TIFF through libvips, or a
// BMP through the platform's own decoder (every variant the saver plays),
// turned upright as the camera stored it, transparency laid over black, and
// scaled to fit the box when one is given. False with a one-line reason.
bool LoadPicture(const std::string& path, const LoadOptions& options, Picture* picture, LoadReport* report,
                 std::string* error);
// The picture at its own size.
bool LoadPicture(const std::string& path, Picture* picture, std::string* error);
// Frees what the picture library keeps for the life of the process; no
// picture may be read after it.
void StopPictures();
// A picture file's size, upright, from its header alone; false when the
// header cannot be read.
bool PictureSize(const InputFile& in, int* width, int* height);

// Makes the picture indexed with at most maxColors colours: exact when it has
// no more, through the quantiser otherwise (dithered when asked). The colours
// of the source are freed once the picture is indexed.
bool ReducePicture(Picture* picture, int maxColors, bool dither, std::string* error, Progress* progress = nullptr);

// The packed DIB of an indexed picture: a 40-byte info header, the colour
// table (biClrUsed entries) and 8-bit rows, bottom row first.
std::string PackedDib8(const Picture& picture);

// ---- Scene files, still images and show (files.cpp) --------------------------

// The fields of a scene file's record as people name them.
struct SceneFields {
    int cx = 0, cy = 0;             // sprite size; 0: the picture's
    int dx = 2, dy = 2;             // step per move
    int x = 0, y = 0;               // start position of the centre
    long long interval = 0;         // ms between colour changes; 0: none
    int speed = 255;
    int rop = 0;                    // index into the raster operation table
    bool beep = false;
};

// The raster operation names, by index; and the index of a name (or number),
// -1 when it is none of them.
extern const char* const kRopNames[4];
int RopFromName(const std::string& name);

// Whole scene and still-image files, ready to be written.
std::string SceneFileBytes(const SceneFields& fields, const std::string& packedDib);
std::string StillFileBytes(const std::string& packedDib, uint32_t interval);

// Orders an indexed picture's colours for a still image whose palette cycles:
// the cycling colours in entries 1 to n - 2 (the range the saver rotates), the
// kept colours (at most two, 0x00RRGGBB) in entries 0 and n - 1.
bool ArrangeForCycling(Picture* picture, const std::vector<uint32_t>& keep, bool sortByBrightness,
                       std::string* error);

// What `show` finds in a file: printed as text or JSON.
struct ShowReport {
    std::string path;
    std::string kind;               // "scene", "still", "picture" (another format) or "unknown"
    std::string format;             // what the bytes are: "scene file", "BMP", "PNG", ... or ""
    int width = 0, height = 0;      // a picture's size, when kind is "picture"
    bool plays = false;             // the saver shows the file (else the random scene)
    int check = 0;                  // the refusing check's number, 0 when taken
    std::string checkName;
    std::string reason;
    uint32_t offset = 0;
    std::vector<std::pair<std::string, std::string>> fields;  // name, value (as text)
    std::vector<std::string> warnings;
    std::vector<std::string> commands;  // commands that would make a file the saver plays
};
// Runs the saver's own loader over the file, as the saver would be given it.
// The platform must be up.
ShowReport ShowFile(const std::string& path);
// Adds the fields that a file's first bytes hold to a report whose kind is
// set, reading only bytes that are there: the record's fields when they begin
// with the scene signature, the bitmap's when the bitmap signature is in place.
void DescribeBytes(const std::string& bytes, ShowReport* report);
std::string ShowText(const ShowReport& report);
std::string ShowJson(const ShowReport& report);

// Brings the platform up offscreen in this process, for the saver's loaders;
// and back down.
bool StartOffscreenPlatform(std::string* error);
void StopOffscreenPlatform();

// The whole command line; the result is the exit code.
int RunTool(const std::vector<std::string>& args);

}  // namespace scenetool

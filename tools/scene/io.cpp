// Files in and out: inputs opened only when they are regular files and read no
// further than asked; names judged as the saver judges them; outputs written
// through a temporary file that replaces the old one only when complete; and
// the progress line.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/printable.h"
#include "settings/settings.h"
#include "tool.h"

namespace scenetool {

using lv::host::Printable;

// ---- What a file is ---------------------------------------------------------

Format SniffFormat(std::string_view b) {
    // substr stops at the end of the data, so a prefix shorter than the magic compares unequal and
    // no length test is needed, even for an empty file.
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("LM")) return Format::Scene;
    if (starts("BM")) return Format::Bmp;
    if (starts("\x89PNG\r\n\x1a\n")) return Format::Png;
    if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
    // Bytes 4 to 7 of a RIFF file hold its size and vary, so the form type at byte 8 is compared
    // separately. RIFF alone would also match WAV or AVI files.
    if (starts("RIFF") && b.size() >= 12 && b.substr(8, 4) == "WEBP") return Format::Webp;
    // The length is given because these marks contain a zero byte, at which a plain literal would
    // end. The byte order comes first, and * or + tells classic TIFF from BigTIFF.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
        starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
        return Format::Tiff;
    return Format::Unknown;
}

// The short name, for use inside a sentence; it is empty for Unknown. FormatPhrase has the article
// and also gives text for Unknown. Neither switch has a default, so a compiler can warn when a new
// format is left out.
const char* FormatName(Format f) {
    switch (f) {
    case Format::Scene: return "scene file";
    case Format::Bmp: return "BMP";
    case Format::Png: return "PNG";
    case Format::Jpeg: return "JPEG";
    case Format::Gif: return "GIF";
    case Format::Webp: return "WebP";
    case Format::Tiff: return "TIFF";
    case Format::Unknown: break;
    }
    return "";
}

const char* FormatPhrase(Format f) {
    switch (f) {
    case Format::Scene: return "a scene file";
    case Format::Bmp: return "a BMP picture";
    case Format::Png: return "a PNG picture";
    case Format::Jpeg: return "a JPEG picture";
    case Format::Gif: return "a GIF picture";
    case Format::Webp: return "a WebP picture";
    case Format::Tiff: return "a TIFF picture";
    case Format::Unknown: break;
    }
    return "not a picture that lumivar-scene reads";
}

// ---- Inputs -----------------------------------------------------------------

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Reads exactly count bytes at offset, or fewer when the file ends first.
ssize_t ReadFully(int fd, char* into, size_t count, uint64_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd, into + done, count - done, off_t(offset + done));
        // A signal may interrupt the read before any byte arrives; that is no error, and the same
        // range is asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

InputFile::~InputFile() {
    if (fd_ >= 0) close(fd_);
}

// Opens the file, makes sure it is a regular one and reads up to kPrefixBytes to tell its format.
// Failures after the open leave the descriptor to the destructor.
bool InputFile::Open(const std::string& path, std::string* error) {
    path_ = path;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        *error = "cannot read " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The descriptor is checked rather than the path, so the answer is about the very file that
    // will be read, even if the name is changed to point elsewhere meanwhile.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = Printable(path) + " is " + KindOf(st.st_mode) + ", not a file that can be read";
        return false;
    }
    size_ = uint64_t(st.st_size);
    prefix_.resize(size_t(std::min<uint64_t>(size_, kPrefixBytes)));
    ssize_t n = ReadFully(fd_, prefix_.data(), prefix_.size(), 0);
    if (n < 0) {
        *error = "cannot read " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    // The file may have shrunk since its size was taken, so the prefix is cut to what was really
    // read.
    prefix_.resize(size_t(n));
    format_ = SniffFormat(prefix_);
    return true;
}

// Succeeds only with the full count; a shorter read means a truncated file and is an error here,
// unlike in Open. The buffer is sized before the read, so on failure its contents are not to be
// used.
bool InputFile::ReadAt(uint64_t offset, size_t count, std::string* out, std::string* error) const {
    out->resize(count);
    ssize_t n = ReadFully(fd_, out->data(), count, offset);
    if (n < 0) {
        *error = "cannot read " + Printable(path_) + ": " + std::strerror(errno);
        return false;
    }
    if (size_t(n) < count) {
        *error = Printable(path_) + ": the file ends before the " + FormatName(format_) + " picture's last byte";
        return false;
    }
    return true;
}

// ---- Names as the saver reads them -----------------------------------------

std::string SaverExtensionOfPath(std::string_view dosPath) {
    // The setting is read into PATH_BUFFER bytes and lower-cased (A to Z only);
    // the extension is everything after the first dot.
    std::string kept(dosPath.substr(0, PATH_BUFFER - 1));
    // The saver works with C strings, so anything after a zero byte is not part of the name.
    kept = kept.substr(0, kept.find('\0'));
    for (char& c : kept)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The first dot counts, not the last, and it may lie in a folder's name. Y:\my.trip.bmp gives
    // "trip.bmp", which is neither kind, while Y:\TRIP.BMP gives "bmp".
    size_t dot = kept.find('.');
    return dot == std::string::npos ? std::string() : kept.substr(dot + 1);
}

SaverKind SaverKindOfPath(std::string_view dosPath) {
    std::string ext = SaverExtensionOfPath(dosPath);
    if (ext == "lmv") return SaverKind::Scene;
    if (ext == "bmp") return SaverKind::Still;
    return SaverKind::None;
}

std::string DriveDosPath(std::string_view fileName) { return "Y:\\" + std::string(fileName); }

// Maps a host path onto drive Z, which stands for the root: /home/a/x.bmp becomes Z:\home\a\x.bmp.
// The path must be absolute, or the result would lack the backslash after the colon.
std::string RootDosPath(const std::string& absoluteHostPath) {
    std::string dos = "Z:";
    for (char c : absoluteHostPath) dos.push_back(c == '/' ? '\\' : c);
    return dos;
}

namespace {

// The largest name the saver keeps behind its drive ("Y:\" and 76 characters).
constexpr size_t kMaxName = PATH_BUFFER - 1 - 3;

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so that folder and name can be joined directly. A bare name gives an
// empty string, which callers that need a real folder turn into ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

const char* ExtensionOf(SaverKind kind) { return kind == SaverKind::Scene ? "lmv" : "bmp"; }

// The absolute path of a file that may not exist yet: its folder resolved.
std::string AbsolutePath(const std::string& path) {
    // realpath fails for a file that is not there, so only the folder is resolved and the last
    // component is added back as written. The result is empty when the folder cannot be resolved.
    std::string folder = FolderOf(path);
    char real[PATH_MAX];
    if (!realpath(folder.empty() ? "." : folder.c_str(), real)) return "";
    std::string abs = real;
    if (abs != "/") abs += "/";
    return abs + BaseName(path);
}

}  // namespace

// Makes a name of the wanted kind in the same folder that passes the saver's rules.
// photos/my.trip.png as a still image gives photos/my-trip.bmp: the last extension goes, and the
// other dots become dashes because the first dot starts the extension.
std::string SuggestedName(const std::string& path, SaverKind want) {
    std::string name = BaseName(path);
    // The stem: the name less its last extension.
    size_t dot = name.find_last_of('.');
    // A dot at the very start is not taken as an extension, so .png keeps its text and becomes the
    // stem -png.
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    for (char& c : stem)
        if (c == '.' || c == '\\') c = '-';
    // A path ending in a slash leaves an empty stem, and "." or ".." leaves just a dash, so these
    // get a default word.
    if (stem.empty() || stem == "-") stem = want == SaverKind::Scene ? "scene" : "still";
    const std::string ext = std::string(".") + ExtensionOf(want);
    // The stem is cut, never the extension: with 76 characters allowed and 4 for .lmv, 72 are
    // left.
    if (stem.size() + ext.size() > kMaxName) stem.resize(kMaxName - ext.size());
    return FolderOf(path) + stem + ext;
}

// Returns an empty string when the saver would play the name as the wanted kind, and otherwise a
// message with a better name. The tests for an empty name, a backslash and the length come before
// the extension is judged, so that each gets its own reason.
std::string RefuseOutputName(const std::string& path, SaverKind want) {
    const std::string name = BaseName(path);
    const std::string wanted = ExtensionOf(want);
    const std::string what = want == SaverKind::Scene ? "a scene file" : "a still image";
    const std::string suggestion = Printable(SuggestedName(path, want));
    if (name.empty() || name == "." || name == "..")
        return Printable(path) + " names no file; name " + what + " such as " + suggestion;
    if (name.find('\\') != std::string::npos)
        return Printable(path) + ": the saver reads a backslash as a folder separator, so it would not find the file; name it " +
               suggestion;
    if (name.size() > kMaxName)
        return Printable(path) + ": the saver keeps at most " + std::to_string(kMaxName) +
               " characters of a file's name, so it would lose the extension; name it " + suggestion;
    SaverKind kind = SaverKindOfPath(DriveDosPath(name));
    if (kind == want) return "";
    const std::string ext = SaverExtensionOfPath(DriveDosPath(name));
    if (kind != SaverKind::None)
        return Printable(path) + ": the saver reads a ." + ext + " name as " +
               (kind == SaverKind::Scene ? "a scene file" : "a still image") + " and would not play " + what +
               " under it; name it " + suggestion;
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The right ending is there but an earlier dot spoils it, as in my.trip.lmv, whose extension
    // is read as "trip.lmv". This deserves a clearer message than the general one below.
    if (lower.size() > wanted.size() && lower.ends_with("." + wanted))
        return Printable(path) + ": the saver takes everything after the first dot as the extension (\"" +
               Printable(ext) + "\"), so it would not play the file; name it " + suggestion;
    return Printable(path) + ": the saver plays " + what + " only under a name with the extension ." + wanted +
           "; name it " + suggestion;
}

// Warns when a file plays by its name alone but not by its full path on drive Z, as the Setup
// dialog would store it. Empty means there is nothing to say, which includes a folder that cannot
// be resolved.
std::string FolderNote(const std::string& path, SaverKind want) {
    std::string abs = AbsolutePath(path);
    if (abs.empty()) return "";
    std::string dos = RootDosPath(abs);
    if (SaverKindOfPath(dos) == want) return "";
    const std::string shown = RootDosPath(Printable(abs));
    // Where the first dot falls: in a folder's name, or past what the saver keeps.
    size_t dot = dos.find('.');
    size_t lastSlash = dos.find_last_of('\\');
    std::string how = "; lumivar --image FILE (as xscreensaver runs it) plays it where it is";
    if (dot != std::string::npos && dot < lastSlash) {
        // Cuts out the folder that holds the first dot, from the backslash before it to the one
        // after: Z:\home\my.pics\x.bmp gives "my.pics".
        size_t from = dos.find_last_of('\\', dot) + 1;
        std::string folder = dos.substr(from, dos.find('\\', dot) - from);
        return "chosen in the Setup dialog as " + shown + ", the file would not play: the saver takes " +
               "the extension from the first dot, in the folder name \"" + Printable(folder) + "\"" + how +
               ", or keep it in a folder without a dot";
    }
    return "chosen in the Setup dialog as " + shown + ", the file would not play: the saver keeps only " +
           std::to_string(PATH_BUFFER - 1) + " characters of the path" + how +
           ", or keep it in a folder with a shorter path (or on a drive of its own, LUMIVAR_DRIVE_C)";
}

// ---- Outputs ----------------------------------------------------------------

bool CheckOutput(const std::string& path, std::string* error) {
    std::string folder = FolderOf(path);
    if (folder.empty()) folder = ".";
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "cannot write " + Printable(path) + ": the folder " + Printable(folder) + " does not exist";
        return false;
    }
    // The folder's permissions are what count, because the output is a new file renamed into place
    // and not a write into the old one.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *error = Printable(path) + " is " + KindOf(st.st_mode) + ", not a file that can be written";
        return false;
    }
    return true;
}

namespace {

// The temporary file being written, removed if the process is stopped by a
// signal before it is renamed into place; and a child process working on it,
// stopped with it.
char g_tempPath[PATH_MAX];
// sig_atomic_t and volatile let the handler read these while the main code is setting them. There
// is one set for the process, so only one TempFile can be guarded at a time.
volatile sig_atomic_t g_tempSet = 0;
volatile sig_atomic_t g_childPid = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs inside a signal handler, so it uses only calls that are allowed there: kill, unlink, signal
// and raise. Restoring the default action and raising again ends the process by that signal, so
// the parent sees the real cause and not a normal exit.
extern "C" void RemoveTempAndStop(int sig) {
    if (g_childPid > 0) kill(pid_t(g_childPid), SIGTERM);
    if (g_tempSet) unlink(g_tempPath);
    signal(sig, SIG_DFL);
    raise(sig);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // Write may take less than it was given, so the loop moves on by what was accepted. Each
        // call asks for at most 1 MiB.
        ssize_t n = write(fd, data, std::min<size_t>(size, size_t(1) << 20));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing sets no errno, so one is supplied for the caller's message.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

// Unless Keep succeeded, the temporary file is removed here, so an early return anywhere leaves no
// debris. The signal handlers stay in place until after that removal, and then the previous ones
// come back.
TempFile::~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty() && !kept_) unlink(temp_.c_str());
    if (guarded_) {
        for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &old_[i], nullptr);
        g_tempSet = 0;
        g_childPid = 0;
    }
}

// Creates the temporary file that the output is written to and guards it against signals. The
// target itself is not touched; only Keep replaces it. When this fails, the object can simply be
// destroyed.
bool TempFile::Make(const std::string& path, std::string* error) {
    // A link to a file stays a link: the file it names is replaced.
    target_ = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (realpath(path.c_str(), real)) target_ = real;
    }
    // Remembered for the error text in Left as well as for the mode: an existing file keeps its
    // permissions.
    existed_ = stat(target_.c_str(), &st) == 0;
    if (existed_ && !S_ISREG(st.st_mode)) {
        *error = Printable(path) + " is " + KindOf(st.st_mode) + ", not a file that can be written";
        return false;
    }
    if (existed_) {
        mode_ = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is set and put back at once. With a mask
        // of 022 a new file gets 0666 less 022, which is 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
    }
    std::string name = BaseName(target_);
    // The file is made in the target's own folder because rename cannot cross file systems. The
    // dot and suffix add 8 characters, so a name of more than 200 is replaced by a short one to
    // stay within the usual limit of 255.
    std::string temp = FolderOf(target_) + "." + (name.size() > 200 ? std::string("lumivar-scene") : name) + ".XXXXXX";
    fd_ = mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ < 0) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno) + Left(path);
        return false;
    }
    temp_ = temp;
    // The path is copied before the flag is set and the handlers are installed, so the handler
    // never sees the flag with a half-written path.
    std::snprintf(g_tempPath, sizeof g_tempPath, "%s", temp_.c_str());
    g_tempSet = 1;
    struct sigaction sa {};
    sa.sa_handler = RemoveTempAndStop;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &sa, &old_[i]);
    guarded_ = true;
    return true;
}

// Names the process that RemoveTempAndStop also ends, so that it does not go on working on a
// removed file.
void TempFile::StopWith(pid_t child) { g_childPid = child; }

std::string TempFile::Left(const std::string& path) const {
    return existed_ ? "; " + Printable(path) + " is left as it was" : "; nothing was written";
}

// Puts the finished file in place: mode, sync, close, then rename, each only if the one before
// worked. Until the rename the old file is whole, and after it the new one is.
bool TempFile::Keep(const std::string& path, std::string* error) {
    bool good = true;
    int saved = 0;
    // The descriptor may already have been closed when something else wrote the file by name; it
    // is then reopened for the mode and the sync.
    int fd = fd_ >= 0 ? fd_ : open(temp_.c_str(), O_WRONLY | O_CLOEXEC);
    fd_ = -1;
    // mkostemp gives the owner alone access, so the intended mode is set here. The sync comes
    // before the rename, or a crash could leave the final name on a file whose data never reached
    // the disk.
    if (fd < 0 || fchmod(fd, mode_) != 0 || fsync(fd) != 0) {
        good = false;
        saved = errno;
    }
    // Closing can report a delayed write error, so it counts as a failure. An earlier error is
    // kept, since it is the real cause.
    if (fd >= 0 && close(fd) != 0 && good) {
        good = false;
        saved = errno;
    }
    if (good && rename(temp_.c_str(), target_.c_str()) != 0) {
        good = false;
        saved = errno;
    }
    if (!good) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(saved) + Left(path);
        return false;
    }
    // From here on the destructor must not unlink, as the temporary name no longer exists. Syncing
    // the folder is a best effort: the file is already in place, so a failure there is not
    // reported.
    kept_ = true;
    // The rename itself reaches the disk with the folder.
    std::string folder = FolderOf(target_);
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Writes a whole output in one go. Any failure returns false with the message set, and the
// TempFile going out of scope removes the partial file.
bool WriteAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    TempFile temp;
    if (!temp.Make(path, error)) return false;
    if (!WriteAll(temp.Fd(), bytes.data(), bytes.size())) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno) + temp.Left(path);
        return false;
    }
    return temp.Keep(path, error);
}

// ---- Progress ----------------------------------------------------------------

namespace {
std::mutex g_progressMutex;
}

// Drawing needs a terminal on standard error, so redirected output gets no control sequences.
Progress::Progress(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO)) {}

Progress::~Progress() { Clear(); }

void Progress::Stage(const std::string& what) {
    if (!enabled_) return;
    std::lock_guard lock(g_progressMutex);
    stage_ = what;
    // No percentage equals -1, so the first call to Percent in a new stage always draws, even for
    // 0.
    shown_ = -1;
    // The carriage return goes back to the start of the line, and the escape sequence erases what
    // a longer earlier text left at its end.
    std::fprintf(stderr, "\rlumivar-scene: %s\033[K", stage_.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::Percent(int percent) {
    if (!enabled_) return;
    std::lock_guard lock(g_progressMutex);
    percent = std::clamp(percent, 0, 100);
    // Repeated values are dropped, so a caller may report as often as it likes without flooding
    // the terminal.
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\rlumivar-scene: %s %3d%%\033[K", stage_.c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::Clear() {
    if (!enabled_) return;
    std::lock_guard lock(g_progressMutex);
    // Nothing is erased unless a line is showing, so a second call, such as the destructor's, does
    // not wipe other text from the terminal line.
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace scenetool

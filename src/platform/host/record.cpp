// The GIF recorder: giflib writes the file; this file decides what each frame
// holds.
#include "host/record.h"
#include "host/host_files.h"
#include "host/printable.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace lv::host {

namespace {

Rect Union(const Rect& a, const Rect& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

Rect Clip(const Rect& r, int width, int height) {
    Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (c.right <= c.left || c.bottom <= c.top) return Rect{};
    return c;
}

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A frame ready for the encoder: its rectangle, pixels, colours and delay.
struct GifFrame {
    Rect rect;
    int delay = 1;                // hundredths of a second
    std::vector<uint8_t> pixels;  // colour-table indices, rect-sized, top row first
    uint32_t colors[256] = {};
};

// The recording's file. giflib's output goes through a buffer that is written
// out in large pieces; after each whole frame the GIF trailer is written
// behind it and the next frame starts over the trailer, so the file on disk is
// a complete GIF at every frame's end. When a write fails (a full disk, a file
// size limit) nothing more is written, and Seal cuts the file back to the last
// whole frame and its trailer: that byte was written before, so sealing needs
// no new space.
class GifFile {
public:
    explicit GifFile(int fd) : fd_(fd) { buffer_.reserve(kBuffer); }
    ~GifFile() {
        if (fd_ >= 0) close(fd_);
    }

    // giflib's output function.
    static int Output(GifFileType* gif, const GifByteType* data, int length) {
        auto* self = static_cast<GifFile*>(gif->UserData);
        return self->Put(data, length) ? length : 0;
    }

    // Writes what is buffered and the trailer behind it: everything so far is whole.
    bool Commit() {
        if (failed_) return false;
        if (!Flush()) return false;
        static const uint8_t kTrailer = 0x3B;
        if (!WriteAt(&kTrailer, 1, at_)) return false;
        committed_ = at_;
        return true;
    }

    // Closes the file: as written when all went well, else cut back to the
    // last whole frame and its trailer (or emptied when no frame was whole).
    // False when the file could not be closed that way.
    bool Close() {
        bool good = true;
        if (!failed_) {
            good = Flush();
        }
        if (failed_) {
            static const uint8_t kTrailer = 0x3B;
            good = committed_ > 0 ? ftruncate(fd_, off_t(committed_ + 1)) == 0 &&
                                        pwrite(fd_, &kTrailer, 1, off_t(committed_)) == 1
                                  : ftruncate(fd_, 0) == 0;
        }
        if (close(fd_) != 0 && !failed_) {
            failed_ = true;
            error_ = errno;
            good = false;
        }
        fd_ = -1;
        return good;
    }

    bool Failed() const { return failed_; }
    bool Whole() const { return committed_ > 0; }
    int Error() const { return error_; }

private:
    static constexpr size_t kBuffer = 1 << 16;

    bool Put(const GifByteType* data, int length) {
        if (failed_) return false;
        buffer_.insert(buffer_.end(), data, data + length);
        return buffer_.size() < kBuffer || Flush();
    }

    bool Flush() {
        if (buffer_.empty()) return !failed_;
        if (!WriteAt(buffer_.data(), buffer_.size(), at_)) return false;
        at_ += buffer_.size();
        buffer_.clear();
        return true;
    }

    bool WriteAt(const uint8_t* data, size_t size, uint64_t at) {
        while (size > 0) {
            ssize_t n = pwrite(fd_, data, size, off_t(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_ = true;
                error_ = n < 0 ? errno : ENOSPC;
                return false;
            }
            data += n;
            size -= size_t(n);
            at += uint64_t(n);
        }
        return true;
    }

    int fd_;
    std::vector<uint8_t> buffer_;
    uint64_t at_ = 0;         // where the buffer goes in the file
    uint64_t committed_ = 0;  // the end of the last whole frame: the trailer's place
    bool failed_ = false;
    int error_ = 0;
};

// Encodes frames on a thread of its own, so that the saver's thread only
// finds what changed and copies it. At most kQueued frames wait; beyond that
// the saver waits for the encoder.
class GifWriter {
public:
    static constexpr size_t kQueued = 8;

    GifWriter(GifFileType* gif, GifFile* file) : gif_(gif), file_(file), thread_([this] { Run(); }) {}
    ~GifWriter() { Close(); }

    void Push(GifFrame frame) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queue_.size() < kQueued; });
        queue_.push_back(std::move(frame));
        work_.notify_one();
    }

    void Drain() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queue_.empty() && !busy_; });
    }

    // Writes what is queued and closes the file; false when anything failed,
    // in which case the file holds the frames written before the failure.
    bool Close() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
            }
            work_.notify_one();
            thread_.join();
            int code = 0;
            if (EGifCloseFile(gif_, &code) != GIF_OK) ok_ = false;
            if (!file_->Close()) ok_ = false;
            if (file_->Failed()) ok_ = false;
        }
        return ok_;
    }

    // True once a frame could not be written: nothing more is.
    bool Failed() {
        std::lock_guard lock(mutex_);
        return !ok_;
    }

    // The frames written whole, and how long they are shown, in hundredths of a second.
    void Written(int* frames, uint64_t* centis) {
        std::lock_guard lock(mutex_);
        *frames = frames_;
        *centis = centis_;
    }

private:
    void Run() {
        for (;;) {
            GifFrame frame;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return;
                frame = std::move(queue_.front());
                queue_.pop_front();
                busy_ = true;
                // After a failure frames are dropped: the file ends at the last whole one.
                if (!ok_) {
                    busy_ = false;
                    room_.notify_all();
                    continue;
                }
            }
            room_.notify_all();
            bool good = Write(frame) && file_->Commit();
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
                if (good) {
                    ++frames_;
                    centis_ += uint64_t(frame.delay);
                } else {
                    ok_ = false;
                }
            }
            room_.notify_all();
        }
    }

    bool Write(const GifFrame& f) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = f.delay;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        GifColorType colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i].Red = GifByteType(f.colors[i] >> 16);
            colors[i].Green = GifByteType(f.colors[i] >> 8);
            colors[i].Blue = GifByteType(f.colors[i]);
        }
        ColorMapObject* map = GifMakeMapObject(256, colors);
        int w = f.rect.right - f.rect.left, h = f.rect.bottom - f.rect.top;
        bool good = map && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK &&
                    EGifPutImageDesc(gif_, f.rect.left, f.rect.top, w, h, false, map) == GIF_OK;
        for (int y = 0; good && y < h; ++y)
            good = EGifPutLine(gif_, const_cast<GifPixelType*>(&f.pixels[size_t(y) * w]), w) == GIF_OK;
        if (map) GifFreeMapObject(map);
        return good;
    }

    GifFileType* gif_;
    GifFile* file_;
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<GifFrame> queue_;
    bool busy_ = false;
    bool stop_ = false;
    bool ok_ = true;
    int frames_ = 0;
    uint64_t centis_ = 0;
    std::thread thread_;
};

// Set once any recording of this process could not be written to its end.
std::atomic<bool> g_recordingFailed{false};

class GifRecorder final : public Recorder {
public:
    GifRecorder(const std::string& path, GifFileType* gif, std::unique_ptr<GifFile> file, int fps, uint64_t progressMs)
        : path_(path), gif_(gif), intervalMs_(1000.0 / fps), progressMs_(isatty(2) ? progressMs : 0),
          file_(std::move(file)), writer_(gif, file_.get()) {}

    ~GifRecorder() override {
        std::string ignored;
        Finish(lastMs_, &ignored);
    }

    void Drain() override { writer_.Drain(); }

    bool Due(uint64_t ms) const override { return gif_ && !stopped_ && double(ms) >= nextMs_; }

    void Take(const Frame& frame, uint64_t ms) override {
        if (!gif_ || stopped_ || !frame.pixels || frame.width < 1 || frame.height < 1) return;
        // A recording that cannot be written stops; the run goes on.
        if (!ok_ || writer_.Failed()) {
            Stop();
            return;
        }
        lastMs_ = ms;
        if (width_ == 0) Begin(frame);
        if (frame.width != width_ || frame.height != height_) return;
        if (frame.full) {
            changed_ = Rect{0, 0, width_, height_};
        } else {
            for (size_t i = 0; i < frame.dirtyCount; ++i) changed_ = Union(changed_, frame.dirty[i]);
        }
        if (!Due(ms)) return;
        // The next frame is due at the next point of the fixed grid.
        while (nextMs_ <= double(ms)) nextMs_ += intervalMs_;
        Capture(frame, ms);
        changed_ = Rect{};
        Progress(ms);
    }

    bool Finish(uint64_t ms, std::string* error) override {
        if (!gif_) return ok_;
        if (pending_ && !stopped_) WritePending(ms);
        if (!writer_.Close()) ok_ = false;
        gif_ = nullptr;
        EndProgressLine();
        if (ok_) return true;
        g_recordingFailed = true;
        int frames = 0;
        uint64_t centis = 0;
        writer_.Written(&frames, &centis);
        std::string what = reported_ ? "" : Cause() + ": the recording stopped at its last whole frame; ";
        if (frames > 0 && file_->Whole()) {
            *error = what + Printable(path_) + " holds the run's first " + Seconds(centis) + " in " +
                     std::to_string(frames) + (frames == 1 ? " frame" : " frames") + ", closed as a valid GIF";
        } else {
            unlink(path_.c_str());
            *error = what + "no frame could be written, so " + Printable(path_) + " was removed";
        }
        return false;
    }

    void EndProgressLine() override {
        if (!barShown_) return;
        std::fputc('\n', stderr);
        std::fflush(stderr);
        barShown_ = false;
    }

private:
    // Why the file could not be written.
    std::string Cause() const {
        int e = file_->Error();
        return "cannot write " + Printable(path_) + " (" + (e ? std::strerror(e) : "the GIF encoder failed") + ")";
    }

    static std::string Seconds(uint64_t centis) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", double(centis) / 100.0);
        return text;
    }

    // Says once, when it happens, that the recording stops; the file is sealed at Finish.
    void Stop() {
        if (stopped_) return;
        stopped_ = true;
        g_recordingFailed = true;
        int frames = 0;
        uint64_t centis = 0;
        writer_.Written(&frames, &centis);
        EndProgressLine();
        std::fprintf(stderr, "lumivar: --record: %s: the recording stops at its last whole frame, %s into the run; the "
                             "run goes on\n",
                     Cause().c_str(), Seconds(centis).c_str());
        std::fflush(stderr);
        reported_ = true;
    }

    void Begin(const Frame& frame) {
        width_ = frame.width;
        height_ = frame.height;
        indexed_ = frame.indexed;
        bpp_ = indexed_ ? 1 : 4;
        prev_.assign(size_t(width_) * height_ * bpp_, 0);
        if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) != GIF_OK) ok_ = false;
        // Loop for ever.
        static const GifByteType kLoopName[] = "NETSCAPE2.0";
        GifByteType loop[3] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif_, 11, kLoopName) != GIF_OK || EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK ||
            EGifPutExtensionTrailer(gif_) != GIF_OK)
            ok_ = false;
        // The header on disk, a GIF of no frames so far.
        if (ok_ && !file_->Commit()) ok_ = false;
    }

    const uint8_t* Row(const Frame& f, int y) const { return f.pixels + size_t(y) * f.pitch; }
    uint8_t* PrevRow(int y) { return prev_.data() + size_t(y) * width_ * bpp_; }

    // Narrows r to the rows and columns whose colours differ from the last
    // recorded frame: a pixel of another value, or (recolored not null, palette
    // mode) a pixel whose entry took another colour.
    Rect Trim(const Frame& f, Rect r, const bool* recolored) {
        auto rowDiffers = [&](int y) {
            const uint8_t* row = Row(f, y) + size_t(r.left) * bpp_;
            if (std::memcmp(row, PrevRow(y) + size_t(r.left) * bpp_, size_t(r.right - r.left) * bpp_) != 0)
                return true;
            if (recolored)
                for (int x = 0; x < r.right - r.left; ++x)
                    if (recolored[row[x]]) return true;
            return false;
        };
        while (r.top < r.bottom && !rowDiffers(r.top)) ++r.top;
        while (r.bottom > r.top && !rowDiffers(r.bottom - 1)) --r.bottom;
        if (r.top >= r.bottom) return Rect{};
        auto columnDiffers = [&](int x) {
            for (int y = r.top; y < r.bottom; ++y) {
                const uint8_t* p = Row(f, y) + size_t(x) * bpp_;
                if (std::memcmp(p, PrevRow(y) + size_t(x) * bpp_, bpp_) != 0) return true;
                if (recolored && recolored[*p]) return true;
            }
            return false;
        };
        while (r.left < r.right && !columnDiffers(r.left)) ++r.left;
        while (r.right > r.left && !columnDiffers(r.right - 1)) --r.right;
        return r;
    }

    void Capture(const Frame& frame, uint64_t ms) {
        // After a palette change only the pixels whose entries took new colours
        // are written again: the frame's changed area holds them, and the
        // rest of the picture keeps the colours it was recorded with.
        bool recolored[256] = {};
        bool paletteMoved = false;
        if (indexed_ && !first_)
            for (int i = 0; i < 256; ++i)
                if (((frame.palette[i] ^ palette_[i]) & 0xFFFFFFu) != 0) paletteMoved = recolored[i] = true;
        Rect r = first_ ? Rect{0, 0, width_, height_}
                        : Trim(frame, Clip(changed_, width_, height_), paletteMoved ? recolored : nullptr);
        if (Empty(r)) return;  // nothing changed: the frame before is shown longer
        if (pending_) WritePending(ms);
        first_ = false;
        if (indexed_) std::memcpy(palette_, frame.palette, sizeof palette_);

        int w = r.right - r.left, h = r.bottom - r.top;
        held_.rect = r;
        pendingMs_ = ms;
        held_.pixels.resize(size_t(w) * h);
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* src = Row(frame, y) + size_t(r.left) * bpp_;
            std::memcpy(PrevRow(y) + size_t(r.left) * bpp_, src, size_t(w) * bpp_);
            if (indexed_) std::memcpy(&held_.pixels[size_t(y - r.top) * w], src, size_t(w));
        }
        if (indexed_) {
            std::memcpy(held_.colors, palette_, sizeof palette_);
        } else {
            MapTrueColour(frame, r);
        }
        pending_ = true;
    }

    // A true-colour rectangle gets a table of its own colours when it has at
    // most 256 of them (exact); otherwise each pixel takes the nearest colour
    // of a fixed table of 8 reds, 8 greens and 4 blues.
    void MapTrueColour(const Frame& frame, const Rect& r) {
        int w = r.right - r.left;
        std::unordered_map<uint32_t, uint8_t> table;
        bool exact = true;
        for (int y = r.top; y < r.bottom && exact; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(Row(frame, y));
            for (int x = r.left; x < r.right; ++x) {
                uint32_t c = row[x] & 0xFFFFFFu;
                auto it = table.find(c);
                if (it == table.end()) {
                    if (table.size() == 256) {
                        exact = false;
                        break;
                    }
                    it = table.emplace(c, uint8_t(table.size())).first;
                    held_.colors[it->second] = c;
                }
                held_.pixels[size_t(y - r.top) * w + (x - r.left)] = it->second;
            }
        }
        if (exact) {
            for (size_t i = table.size(); i < 256; ++i) held_.colors[i] = 0;
            return;
        }
        if (!warned_) {
            EndProgressLine();
            std::fprintf(stderr, "lumivar: --record: a true-colour frame has more than 256 colours; "
                                 "its colours are approximated\n");
            warned_ = true;
        }
        for (int i = 0; i < 256; ++i)
            held_.colors[i] = (uint32_t((i >> 5) * 255 / 7) << 16) | (uint32_t(((i >> 2) & 7) * 255 / 7) << 8) |
                                uint32_t((i & 3) * 255 / 3);
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(Row(frame, y));
            for (int x = r.left; x < r.right; ++x) {
                uint32_t c = row[x];
                held_.pixels[size_t(y - r.top) * w + (x - r.left)] =
                    uint8_t((((c >> 16) & 0xFF) >> 5) << 5 | (((c >> 8) & 0xFF) >> 5) << 2 | ((c & 0xFF) >> 6));
            }
        }
    }

    // Hands the held frame, shown from its own time until ms, to the encoder.
    void WritePending(uint64_t ms) {
        pending_ = false;
        // Delays are in hundredths of a second, counted on the run's clock so
        // that rounding never adds up.
        held_.delay = std::clamp(int(ms / 10 - pendingMs_ / 10), 1, 65535);
        writer_.Push(std::move(held_));
        held_ = GifFrame{};
    }

    void Progress(uint64_t ms) {
        if (!progressMs_) return;
        int percent = int(std::min<uint64_t>(100, ms * 100 / progressMs_));
        if (percent == shownPercent_) return;
        shownPercent_ = percent;
        char bar[41];
        int filled = percent * 40 / 100;
        for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
        bar[40] = 0;
        std::fprintf(stderr, "\rrecording [%s] %3d%% %6.1f s", bar, percent, double(ms) / 1000.0);
        std::fflush(stderr);
        barShown_ = true;
    }

    std::string path_;
    GifFileType* gif_;
    double intervalMs_;
    double nextMs_ = 0;
    uint64_t progressMs_;
    int shownPercent_ = -1;
    bool barShown_ = false;   // the progress bar's line waits for its end
    bool ok_ = true;
    bool stopped_ = false;    // the file could not be written: no more frames are taken
    bool reported_ = false;   // and that has been said
    bool first_ = true;
    bool warned_ = false;
    int width_ = 0, height_ = 0;
    bool indexed_ = true;
    size_t bpp_ = 1;
    std::vector<uint8_t> prev_;   // the screen as recorded so far
    uint32_t palette_[256] = {};  // the palette of the last recorded frame
    Rect changed_{};              // what changed since the last recorded frame
    uint64_t lastMs_ = 0;
    // The frame taken last, written once the next one (or the end) gives its delay.
    bool pending_ = false;
    uint64_t pendingMs_ = 0;
    GifFrame held_;
    std::unique_ptr<GifFile> file_;
    GifWriter writer_;  // last: its thread stops before the rest goes
};

}  // namespace

std::unique_ptr<Recorder> CreateGifRecorder(const std::string& path, int fps, uint64_t progressMs,
                                            std::string* error) {
    if (fps < 1 || fps > 50) {
        *error = "the recording's frame rate must be 1 to 50 frames per second";
        return nullptr;
    }
    // Created as any other file of the user's, with the umask's permissions; a
    // path that is no regular file (a FIFO would block the run) is refused.
    int fd = OpenOutputFd(path, error);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<GifFile>(fd);
    int code = 0;
    GifFileType* gif = EGifOpen(file.get(), GifFile::Output, &code);
    if (!gif) {
        *error = "cannot create " + path + " (" + GifErrorString(code) + ")";
        return nullptr;
    }
    EGifSetGifVersion(gif, true);
    return std::make_unique<GifRecorder>(path, gif, std::move(file), fps, progressMs);
}

bool RecordingFailed() { return g_recordingFailed; }

int ExitCodeAfterRecording(int code) { return code == 0 && RecordingFailed() ? kExitRecordingFailed : code; }

}  // namespace lv::host

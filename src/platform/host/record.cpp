// The GIF recorder: giflib writes the file; this file decides what each frame
// holds.
#include "host/record.h"
#include "host/host_files.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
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

// Encodes frames on a thread of its own, so that the saver's thread only
// finds what changed and copies it. At most kQueued frames wait; beyond that
// the saver waits for the encoder.
class GifWriter {
public:
    static constexpr size_t kQueued = 8;

    explicit GifWriter(GifFileType* gif) : gif_(gif), thread_([this] { Run(); }) {}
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

    // Writes what is queued and closes the file; false when anything failed.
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
        }
        return ok_;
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
            }
            room_.notify_all();
            bool good = Write(frame);
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
                if (!good) ok_ = false;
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
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<GifFrame> queue_;
    bool busy_ = false;
    bool stop_ = false;
    bool ok_ = true;
    std::thread thread_;
};

class GifRecorder final : public Recorder {
public:
    GifRecorder(GifFileType* gif, int fps, uint64_t progressMs)
        : gif_(gif), intervalMs_(1000.0 / fps), progressMs_(isatty(2) ? progressMs : 0), writer_(gif) {}

    ~GifRecorder() override {
        std::string ignored;
        Finish(lastMs_, &ignored);
    }

    void Drain() override { writer_.Drain(); }

    bool Due(uint64_t ms) const override { return gif_ && double(ms) >= nextMs_; }

    void Take(const Frame& frame, uint64_t ms) override {
        if (!gif_ || !frame.pixels || frame.width < 1 || frame.height < 1) return;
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
        if (pending_) WritePending(ms);
        if (!writer_.Close()) ok_ = false;
        gif_ = nullptr;
        if (progressMs_) std::fputc('\n', stderr);
        if (!ok_) *error = "the GIF file could not be written";
        return ok_;
    }

private:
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
    }

    GifFileType* gif_;
    double intervalMs_;
    double nextMs_ = 0;
    uint64_t progressMs_;
    int shownPercent_ = -1;
    bool ok_ = true;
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
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    if (!gif) {
        close(fd);
        *error = "cannot create " + path + " (" + GifErrorString(code) + ")";
        return nullptr;
    }
    EGifSetGifVersion(gif, true);
    return std::make_unique<GifRecorder>(gif, fps, progressMs);
}

}  // namespace lv::host

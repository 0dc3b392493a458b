// Fitting a palette to a picture's colours (median cut) and diffusing a
// picture's colours onto a palette (Floyd-Steinberg).
#include "gdi/halftone.h"

#include <algorithm>
#include <cmath>

namespace lv::platform::gdi {

namespace {

constexpr int kBinBits = 5;  // per component
constexpr int kBins = 1 << (3 * kBinBits);
constexpr size_t kSlots = 512;  // the distinct-colour set: twice the largest palette

inline int Red(uint32_t c) { return int(c >> 16) & 0xFF; }
inline int Green(uint32_t c) { return int(c >> 8) & 0xFF; }
inline int Blue(uint32_t c) { return int(c) & 0xFF; }

inline size_t BinOf(uint32_t c) {
    constexpr int s = 8 - kBinBits;
    return size_t((Red(c) >> s) << (2 * kBinBits) | (Green(c) >> s) << kBinBits | (Blue(c) >> s));
}

// A cell of the colour cube with pixels in it, at the mean of its colours.
struct Point {
    double c[3];
    double weight;
    uint32_t bin;
};

// A run of points, the box they span, and how much splitting it would gain.
struct Box {
    size_t lo, hi;
    double score;  // squared error around the box's mean; below 0: cannot be split
    int axis;      // the component with the widest range
};

Box Measure(const std::vector<Point>& points, size_t lo, size_t hi) {
    double least[3] = {1e9, 1e9, 1e9}, most[3] = {-1e9, -1e9, -1e9};
    double weight = 0, sum[3] = {0, 0, 0}, squares = 0;
    for (size_t i = lo; i < hi; ++i) {
        const Point& p = points[i];
        for (int k = 0; k < 3; ++k) {
            least[k] = std::min(least[k], p.c[k]);
            most[k] = std::max(most[k], p.c[k]);
            sum[k] += p.c[k] * p.weight;
            squares += p.c[k] * p.c[k] * p.weight;
        }
        weight += p.weight;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (most[k] - least[k] > most[axis] - least[axis]) axis = k;
    double error = squares - (sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]) / weight;
    return Box{lo, hi, hi - lo > 1 ? std::max(error, 0.0) : -1.0, axis};
}

uint32_t MeanColor(const std::vector<Point>& points, const Box& box) {
    double weight = 0, sum[3] = {0, 0, 0};
    for (size_t i = box.lo; i < box.hi; ++i) {
        for (int k = 0; k < 3; ++k) sum[k] += points[i].c[k] * points[i].weight;
        weight += points[i].weight;
    }
    auto level = [&](double s) { return uint32_t(std::clamp(std::lround(s / weight), 0L, 255L)); };
    return level(sum[0]) << 16 | level(sum[1]) << 8 | level(sum[2]);
}

}  // namespace

ColorHistogram::ColorHistogram() : slots_(kSlots, 0) {}

// The index of a colour among the distinct colours, added when it is new; -1
// when it would be one more than the largest palette holds.
int ColorHistogram::Remember(uint32_t rgb) {
    size_t i = (rgb * 2654435761u) >> 23;  // 9 bits: kSlots
    while (slots_[i] != 0) {
        if (distinct_[slots_[i] - 1u] == rgb) return slots_[i] - 1;
        i = (i + 1) & (kSlots - 1);
    }
    if (distinct_.size() == size_t(kHalftoneColors)) return -1;
    distinct_.push_back(rgb);
    counts_.push_back(0);
    slots_[i] = uint16_t(distinct_.size());
    return int(distinct_.size()) - 1;
}

void ColorHistogram::AddToBins(std::vector<Bin>& bins, uint32_t rgb, uint64_t count) {
    Bin& bin = bins[BinOf(rgb)];
    bin.count += count;
    bin.sum[0] += uint64_t(Red(rgb)) * count;
    bin.sum[1] += uint64_t(Green(rgb)) * count;
    bin.sum[2] += uint64_t(Blue(rgb)) * count;
}

// From the distinct colours to the cells, once there are too many of them.
void ColorHistogram::SpillToBins() {
    manyColors_ = true;
    bins_.assign(kBins, Bin{});
    for (size_t i = 0; i < distinct_.size(); ++i) AddToBins(bins_, distinct_[i], counts_[i]);
}

void ColorHistogram::Add(const uint32_t* rgb, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t c = rgb[i] & 0xFFFFFF;
        if (!manyColors_ && c != last_) {
            lastIndex_ = Remember(c);
            last_ = c;
            if (lastIndex_ < 0) SpillToBins();
        }
        if (manyColors_)
            AddToBins(bins_, c, 1);
        else
            ++counts_[size_t(lastIndex_)];
    }
}

std::vector<uint32_t> ColorHistogram::Reduce(int maxColors) const {
    if (maxColors <= 0) return {};
    if (!manyColors_ && distinct_.size() <= size_t(maxColors)) return distinct_;

    std::vector<Bin> few;
    if (!manyColors_) {
        few.assign(kBins, Bin{});
        for (size_t i = 0; i < distinct_.size(); ++i) AddToBins(few, distinct_[i], counts_[i]);
    }
    const std::vector<Bin>& bins = manyColors_ ? bins_ : few;
    std::vector<Point> points;
    for (size_t b = 0; b < bins.size(); ++b) {
        const Bin& bin = bins[b];
        if (bin.count == 0) continue;
        double n = bin.count;
        points.push_back(Point{{double(bin.sum[0]) / n, double(bin.sum[1]) / n, double(bin.sum[2]) / n}, n, uint32_t(b)});
    }
    if (points.empty()) return {};

    // Split the box whose colours lie furthest from their mean, across its
    // widest component, where half of its pixels lie on either side.
    std::vector<Box> boxes{Measure(points, 0, points.size())};
    while (boxes.size() < size_t(maxColors)) {
        size_t pick = boxes.size();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].score > 0 && (pick == boxes.size() || boxes[i].score > boxes[pick].score)) pick = i;
        if (pick == boxes.size()) break;
        const Box box = boxes[pick];
        const int axis = box.axis;
        std::sort(points.begin() + std::ptrdiff_t(box.lo), points.begin() + std::ptrdiff_t(box.hi),
                  [axis](const Point& a, const Point& b) {
                      return a.c[axis] < b.c[axis] || (a.c[axis] == b.c[axis] && a.bin < b.bin);
                  });
        double total = 0;
        for (size_t i = box.lo; i < box.hi; ++i) total += points[i].weight;
        size_t split = box.lo + 1;
        double below = points[box.lo].weight;
        while (split < box.hi - 1 && below * 2 < total) below += points[split++].weight;
        boxes[pick] = Measure(points, box.lo, split);
        boxes.push_back(Measure(points, split, box.hi));
    }
    std::vector<uint32_t> colors;
    colors.reserve(boxes.size());
    for (const Box& box : boxes) colors.push_back(MeanColor(points, box));
    return colors;
}

// The nearest entry to a colour. The colour cube is cut into cells of 8
// levels per component; the first search in a cell lists the entries that can
// be nearest to any colour in it (those within the distance of the entry
// nearest to its centre plus the cell's diagonal), and every search in the
// cell then looks at that short list only.
class ErrorDiffusion::Nearest {
public:
    explicit Nearest(const std::vector<DiffusionEntry>& entries) : entries_(entries), cells_(kCells, 0) {}

    const DiffusionEntry& Find(int r, int g, int b) {
        const Cell& cell = CellOf(r, g, b);
        int best = 1 << 30;
        uint16_t bestIndex = cell.count ? pool_[cell.offset] : 0;
        for (uint32_t i = cell.offset; i < cell.offset + cell.count; ++i) {
            const DiffusionEntry& e = entries_[pool_[i]];
            int dr = e.r - r, dg = e.g - g, db = e.b - b;
            int d = dr * dr + dg * dg + db * db;
            if (d < best || (d == best && pool_[i] < bestIndex)) {
                best = d;
                bestIndex = pool_[i];
            }
        }
        return entries_[bestIndex];
    }

private:
    static constexpr int kCellBits = 3;
    static constexpr int kSide = 1 << (8 - kCellBits);
    static constexpr int kCells = kSide * kSide * kSide;
    struct Cell {
        uint32_t offset = 0;
        uint32_t count = 0;
    };

    const Cell& CellOf(int r, int g, int b) {
        int cr = r >> kCellBits, cg = g >> kCellBits, cb = b >> kCellBits;
        uint32_t& index = cells_[size_t((cr * kSide + cg) * kSide + cb)];
        if (index != 0) return made_[index - 1];
        constexpr double kHalf = ((1 << kCellBits) - 1) / 2.0;
        const double centre[3] = {(cr << kCellBits) + kHalf, (cg << kCellBits) + kHalf, (cb << kCellBits) + kHalf};
        auto distance = [&](const DiffusionEntry& e) {
            double dr = e.r - centre[0], dg = e.g - centre[1], db = e.b - centre[2];
            return dr * dr + dg * dg + db * db;
        };
        double nearest = 1e18;
        for (const DiffusionEntry& e : entries_) nearest = std::min(nearest, distance(e));
        const double reach = std::sqrt(nearest) + 2 * std::sqrt(3.0) * kHalf;
        const double limit = reach * reach + 1e-6;
        Cell cell{uint32_t(pool_.size()), 0};
        for (size_t i = 0; i < entries_.size(); ++i)
            if (distance(entries_[i]) <= limit) pool_.push_back(uint16_t(i));
        cell.count = uint32_t(pool_.size() - cell.offset);
        made_.push_back(cell);
        index = uint32_t(made_.size());
        return made_.back();
    }

    std::vector<DiffusionEntry> entries_;
    std::vector<uint32_t> cells_;  // index + 1 into made_ of each cell; 0: not made yet
    std::vector<Cell> made_;
    std::vector<uint16_t> pool_;
};

ErrorDiffusion::ErrorDiffusion(const std::vector<DiffusionEntry>& entries, int width)
    : nearest_(std::make_unique<Nearest>(entries)),
      width_(std::max(width, 0)),
      current_(size_t(width_ + 2) * 3, 0),
      next_(size_t(width_ + 2) * 3, 0) {}

ErrorDiffusion::~ErrorDiffusion() = default;

void ErrorDiffusion::Row(const uint32_t* rgb, uint8_t* out, bool reverse) {
    std::fill(next_.begin(), next_.end(), 0);
    const int step = reverse ? -1 : 1;
    int x = reverse ? width_ - 1 : 0;
    for (int n = 0; n < width_; ++n, x += step) {
        // Column x keeps its errors at slot x + 1: slots 0 and width + 1 catch
        // what falls off the ends.
        int* carried = &current_[size_t(x + 1) * 3];
        const uint32_t c = rgb[x];
        int want[3] = {Red(c), Green(c), Blue(c)};
        for (int k = 0; k < 3; ++k) want[k] = std::clamp(want[k] + ((carried[k] + 8) >> 4), 0, 255);
        const DiffusionEntry& e = nearest_->Find(want[0], want[1], want[2]);
        out[x] = e.pixel;
        const int error[3] = {want[0] - e.r, want[1] - e.g, want[2] - e.b};
        int* ahead = &current_[size_t(x + 1 + step) * 3];
        int* belowBehind = &next_[size_t(x + 1 - step) * 3];
        int* below = &next_[size_t(x + 1) * 3];
        int* belowAhead = &next_[size_t(x + 1 + step) * 3];
        for (int k = 0; k < 3; ++k) {
            ahead[k] += error[k] * 7;
            belowBehind[k] += error[k] * 3;
            below[k] += error[k] * 5;
            belowAhead[k] += error[k];
        }
    }
    std::swap(current_, next_);
}

}  // namespace lv::platform::gdi

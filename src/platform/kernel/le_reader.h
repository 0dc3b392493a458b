// A little-endian reader over a block of bytes that refuses to pass its end:
// every read either finds all its bytes inside the block or fails and moves
// nothing. Shared by the readers of the resource file and its dialog templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lv::platform {

class LeReader {
public:
    LeReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

    bool Word(uint16_t* v) {
        if (Left() < 2) return false;
        *v = uint16_t(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool Short(int16_t* v) {
        uint16_t w;
        if (!Word(&w)) return false;
        *v = int16_t(w);
        return true;
    }
    bool Dword(uint32_t* v) {
        uint16_t lo, hi;
        if (!Word(&lo) || !Word(&hi)) return false;
        *v = uint32_t(lo) | (uint32_t(hi) << 16);
        return true;
    }
    // A zero-terminated run of UTF-16 units, the zero left out.
    bool String16(std::u16string* s) {
        s->clear();
        for (;;) {
            uint16_t c;
            if (!Word(&c)) return false;
            if (c == 0) return true;
            s->push_back(char16_t(c));
        }
    }
    // True when the next word is 0xFFFF: a number follows in place of a string.
    bool NextIsOrdinal() const { return Left() >= 2 && p_[pos_] == 0xFF && p_[pos_ + 1] == 0xFF; }
    bool Bytes(size_t count, std::vector<uint8_t>* out) {
        if (Left() < count) return false;
        out->assign(p_ + pos_, p_ + pos_ + count);
        pos_ += count;
        return true;
    }
    // Moves to the next four-byte boundary.
    bool Align() {
        const size_t aligned = (pos_ + 3) & ~size_t(3);
        if (aligned > n_) return false;
        pos_ = aligned;
        return true;
    }
    size_t Pos() const { return pos_; }

private:
    size_t Left() const { return pos_ > n_ ? 0 : n_ - pos_; }

    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
};

}  // namespace lv::platform

// A file descriptor that closes itself.
#pragma once

#include <unistd.h>

#include <utility>

namespace lv::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    explicit operator bool() const { return Valid(); }

    // Closes the descriptor now; false when close reported an error.
    bool Reset() {
        if (fd_ < 0) return true;
        int rc = ::close(std::exchange(fd_, -1));
        return rc == 0;
    }

private:
    int fd_ = -1;
};

}  // namespace lv::platform

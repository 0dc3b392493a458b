// The table of open files: small positive HFILE numbers for host file
// descriptors. A number once closed is not handed out again until the numbers
// wrap, so a stale HFILE finds nothing. Part of the platform's state.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "kernel/unique_fd.h"
#include "winapi.h"

namespace lv::platform {

struct FileObject {
    UniqueFd fd;
};

class FileTable {
public:
    static constexpr size_t kMaxOpenFiles = 256;
    static constexpr int kMaxHandle = 0x7FFF;

    // A new number for the file, or 0 when too many are open.
    HFILE Add(std::unique_ptr<FileObject> file) {
        if (files_.size() >= kMaxOpenFiles) return 0;
        for (;;) {
            next_ = next_ >= kMaxHandle ? 1 : next_ + 1;
            if (!files_.count(HFILE(next_))) break;
        }
        files_[HFILE(next_)] = std::move(file);
        return HFILE(next_);
    }
    FileObject* Get(HFILE h) {
        auto it = files_.find(h);
        return it == files_.end() ? nullptr : it->second.get();
    }
    bool Remove(HFILE h) {
        auto it = files_.find(h);
        if (it == files_.end()) return false;
        bool closed = it->second->fd.Reset();
        files_.erase(it);
        return closed;
    }
    void Clear() { files_.clear(); }

private:
    std::map<HFILE, std::unique_ptr<FileObject>> files_;
    int next_ = 0;
};

}  // namespace lv::platform

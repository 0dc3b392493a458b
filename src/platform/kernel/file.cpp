// OpenFile, _lread, _hread, _llseek, _lclose.
#include "kernel/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "internal.h"
#include "kernel/dospath.h"
#include "kernel/file_table.h"
#include "kernel/unique_fd.h"

namespace lv::platform {
namespace {

// DOS error codes reported in OFSTRUCT::nErrCode.
constexpr UINT kErrFileNotFound = 2;
constexpr UINT kErrPathNotFound = 3;
constexpr UINT kErrTooManyOpenFiles = 4;
constexpr UINT kErrAccessDenied = 5;
constexpr UINT kErrInvalidAccess = 12;

// The table lives in the platform's state; it is made here when a file is
// opened before start-up (the kernel services need no screen).
FileTable& Files() {
    PlatformState& p = P();
    if (!p.files) p.files = std::make_unique<FileTable>();
    return *p.files;
}

UINT ErrorCode(int err, const std::string& hostPath) {
    switch (err) {
    case ENOENT: {
        // A missing folder on the way is "path not found", a missing file "file not found".
        size_t slash = hostPath.rfind('/');
        std::string dir = slash == 0 ? "/" : hostPath.substr(0, slash);
        struct stat st;
        return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? kErrFileNotFound : kErrPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
        return kErrTooManyOpenFiles;
    default:
        return kErrAccessDenied;
    }
}

// The name in DOS form for OFSTRUCT: drive Z: is the host root.
void FillPathName(OFSTRUCT* of, const std::string& hostPath) {
    std::string dos = "Z:" + hostPath;
    for (char& c : dos)
        if (c == '/') c = '\\';
    size_t n = std::min(dos.size(), sizeof(of->szPathName) - 1);
    std::memcpy(of->szPathName, dos.data(), n);
    of->szPathName[n] = '\0';
}

HFILE Fail(OFSTRUCT* of, UINT code) {
    if (of) of->nErrCode = code;
    return HFILE_ERROR;
}

}  // namespace

LONG FileLength(HFILE file) {
    FileObject* f = Files().Get(file);
    struct stat st;
    if (!f || fstat(f->fd.Get(), &st) != 0 || st.st_size > 0x7FFFFFFF) return -1;
    return LONG(st.st_size);
}

LONG FilePosition(HFILE file) {
    FileObject* f = Files().Get(file);
    if (!f) return -1;
    off_t pos = lseek(f->fd.Get(), 0, SEEK_CUR);
    return (pos < 0 || pos > 0x7FFFFFFF) ? -1 : LONG(pos);
}

void CloseAllFiles() { Files().Clear(); }

}  // namespace lv::platform

using namespace lv::platform;

HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT mode) {
    if (of) {
        std::memset(of, 0, sizeof *of);
        of->cBytes = BYTE(sizeof *of);
        of->fFixedDisk = 1;
    }
    // Reading (with any sharing mode) and testing for existence are supported.
    constexpr UINT kShareBits = 0x0070;
    if ((mode & ~(kShareBits | OF_EXIST)) != OF_READ) return Fail(of, kErrInvalidAccess);
    std::string hostPath;
    if (!path || !ResolveDosPath(path, &hostPath)) return Fail(of, kErrPathNotFound);

    // Non-blocking, so that opening a FIFO cannot hang; only regular files are kept.
    UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) return Fail(of, ErrorCode(errno, hostPath));
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail(of, kErrAccessDenied);
    int flags = fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(of, kErrAccessDenied);

    auto file = std::make_unique<FileObject>();
    file->fd = std::move(fd);
    HFILE h = Files().Add(std::move(file));
    if (h == 0) return Fail(of, kErrTooManyOpenFiles);
    if (of) FillPathName(of, hostPath);
    if (mode & OF_EXIST) Files().Remove(h);  // the number is returned, the file closed
    return h;
}

DWORD _hread(HFILE file, LPVOID buffer, DWORD count) {
    FileObject* f = Files().Get(file);
    if (!f || (!buffer && count)) return DWORD(-1);
    auto* out = static_cast<uint8_t*>(buffer);
    DWORD done = 0;
    while (done < count) {
        ssize_t n = read(f->fd.Get(), out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return DWORD(-1);
        if (n == 0) break;
        done += DWORD(n);
    }
    return done;
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
    DWORD n = _hread(file, buffer, count);
    return n == DWORD(-1) ? UINT(-1) : UINT(n);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    FileObject* f = Files().Get(file);
    if (!f) return -1;
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = FilePosition(file);
        break;
    case 2:
        base = FileLength(file);
        break;
    default:
        return -1;
    }
    if (base < 0) return -1;
    int64_t target = base + offset;
    if (target < 0 || target > 0x7FFFFFFF) return -1;
    if (lseek(f->fd.Get(), off_t(target), SEEK_SET) < 0) return -1;
    return LONG(target);
}

HFILE _lclose(HFILE file) { return Files().Remove(file) ? 0 : HFILE_ERROR; }

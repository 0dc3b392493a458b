/*
 * Reads input files and vets, creates or empties output files, refusing anything that is not a
 * regular file. The functions that open a path do so first and then ask fstat about the
 * descriptor, so the type checked is that of the very object read or written, even if the path is
 * replaced meanwhile. The two checks ahead of time look at the path alone, so a later open can
 * still fail. A failure stores a one-line reason in error; success leaves error untouched.
 */
#include "host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/printable.h"

namespace lv::host {

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotAFile(const std::string& path, mode_t mode) {
    return Printable(path) + " is " + KindOf(mode) + ", not a regular file";
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string* bytes, std::string* error) {
    // Opening a FIFO without O_NONBLOCK would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot read " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = NotAFile(path, st.st_mode);
        close(fd);
        return false;
    }
    // Old contents are dropped only once the file is open and known to be regular, so a refusal
    // above leaves bytes alone; a read error below leaves the part read so far.
    bytes->clear();
    char buffer[65536];
    for (;;) {
        // A read may return less than the buffer holds, so only 0 means the end; one interrupted
        // by a signal is tried again.
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes->append(buffer, size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *error = "cannot read " + Printable(path) + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

bool CheckOutputPath(const std::string& path, std::string* error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return true;  // nothing there yet, or unreachable: told when written
    if (S_ISREG(st.st_mode)) return true;
    *error = NotAFile(path, st.st_mode);
    return false;
}

bool CheckOutputCanBeMade(const std::string& path, std::string* error) {
    if (access(path.c_str(), F_OK) == 0) {
        if (access(path.c_str(), W_OK) == 0) return true;
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    const size_t slash = path.find_last_of('/');
    // For example "out.gif" gives ".", "/out.gif" gives "/" and "a/b.gif" gives "a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (access(folder.c_str(), W_OK | X_OK) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR)
        *error = "cannot write " + Printable(path) + ": there is no folder " + Printable(folder);
    else
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
    return false;
}

int OpenOutputFd(const std::string& path, std::string* error) {
    // A FIFO opened without a reader fails at once with O_NONBLOCK instead of waiting.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = NotAFile(path, st.st_mode);
        close(fd);
        return -1;
    }
    // Emptying waits until the type is known, which is why open is not given O_TRUNC. O_NONBLOCK
    // was needed only for the open and is cleared here.
    if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

std::FILE* OpenOutputFile(const std::string& path, std::string* error) {
    const int fd = OpenOutputFd(path, error);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    // On success the stream owns the descriptor and fclose closes it; on failure it must be closed
    // here.
    if (!f) {
        *error = "cannot write " + Printable(path) + ": " + std::strerror(errno);
        close(fd);
    }
    return f;
}

}  // namespace lv::host

/*
 * Turns a profile name into a host path, reads the whole file with its mode and owner, and swaps
 * in new text by renaming a temporary file over it. The ProfileText from a read is passed back to
 * the replacement, which takes the mode and owner from it and refuses to write when the read ended
 * as Unusable. One size cap holds for both reading and writing.
 */
#include "kernel/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kernel/dospath.h"
#include "kernel/unique_fd.h"
#include "kernel/windir.h"

namespace lv::platform {

namespace {

std::string DirName(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a.ini" the cut below would leave an empty name instead of the root.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a folder and any missing parents, each new one readable by the owner alone.
bool MakeDirectories(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno != ENOENT) return false;
    std::string parent = DirName(dir);
    // DirName gives "/" for "/" and "." for ".", so this comparison ends the recursion.
    if (parent != dir && !MakeDirectories(parent)) return false;
    if (mkdir(dir.c_str(), 0700) == 0) return true;
    // Another process may have made the folder since the stat; that counts as success if it really
    // is a folder.
    return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One write may take only part of the text, so the loop goes on from what was done. A result of
// zero counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Where the rename must happen: through a symbolic link to the file it names,
// so that the link survives.
std::string RenameTarget(const std::string& hostPath) {
    struct stat st;
    if (lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(realpath(hostPath.c_str(), nullptr), &std::free);
        if (real) return real.get();
    }
    return hostPath;
}

}  // namespace

bool ProfilePath(const char* name, std::string* hostPath) {
    if (!name || !*name) return false;
    std::string_view n(name);
    // A bare name such as "control.ini" goes to the Windows directory; a slash, backslash or
    // colon, as in "C:\X.INI", makes it a DOS path.
    if (n.find_first_of("\\/:") == std::string_view::npos) {
        std::string windir = CurrentWindowsDirectory();
        if (windir.empty()) return false;
        return ResolveUnder(windir, n, hostPath);
    }
    return ResolveDosPath(n, hostPath);
}

ProfileText ReadProfileText(const std::string& hostPath) {
    ProfileText out;
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
    UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        // Missing still lets a later replacement create the file, while Unusable blocks it, so
        // other open errors must not pass as Missing.
        out.state = (errno == ENOENT || errno == ENOTDIR) ? ProfileText::State::Missing : ProfileText::State::Unusable;
        return out;
    }
    struct stat st;
    // Checks the open descriptor, not the path, so the answers belong to the very file read below.
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxProfileBytes) {
        out.state = ProfileText::State::Unusable;
        return out;
    }
    out.mode = st.st_mode & 07777;
    out.uid = st.st_uid;
    out.gid = st.st_gid;
    // The file may grow while it is read: read at most one byte past the cap.
    std::string text;
    // The spare byte lets an unchanged file reach its end without growing the buffer: 100 bytes
    // read into 101, then a read that returns 0.
    text.resize(size_t(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            // A full buffer of cap + 1 bytes proves the file too large; the check after the loop
            // then rejects it.
            if (text.size() > kMaxProfileBytes) break;
            text.resize(std::min(text.size() * 2 + 4096, kMaxProfileBytes + 1));
        }
        ssize_t n = read(fd.Get(), text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.state = ProfileText::State::Unusable;
            return out;
        }
        if (n == 0) break;
        have += size_t(n);
    }
    if (have > kMaxProfileBytes) {
        out.state = ProfileText::State::Unusable;
        return out;
    }
    text.resize(have);
    out.text = std::move(text);
    out.state = ProfileText::State::Read;
    return out;
}

bool ReplaceProfileText(const std::string& hostPath, const ProfileText& old, const std::string& text) {
    if (old.state == ProfileText::State::Unusable || text.size() > kMaxProfileBytes) return false;
    const std::string target = RenameTarget(hostPath);
    const std::string dir = DirName(target);
    if (!MakeDirectories(dir)) return false;

    // In the target's own folder, so that the rename stays within one file system. mkostemp writes
    // the chosen name into temp, which the rename and unlink below rely on.
    std::string temp = dir + "/." + BaseName(target) + ".XXXXXX";
    UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));  // created with mode 0600
    if (!fd) return false;
    bool ok = WriteAll(fd.Get(), text);
    if (ok && old.state == ProfileText::State::Read) {
        // The owner first: changing it may clear set-id bits that fchmod then restores.
        if (old.uid != geteuid() || old.gid != getegid()) (void)!fchown(fd.Get(), old.uid, old.gid);
        ok = fchmod(fd.Get(), old.mode) == 0;
    }
    // Flushed before the rename, or a crash could leave the profile's name on incomplete text.
    ok = ok && fsync(fd.Get()) == 0;
    // Reset stands first so that it runs even when an earlier step failed.
    ok = fd.Reset() && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    if (UniqueFd d(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); d) fsync(d.Get());
    // The new text is already in place, so a failed folder flush does not change the result.
    return true;
}

}  // namespace lv::platform

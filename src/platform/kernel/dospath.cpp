/*
 * Turns DOS names into host paths in two steps: pick a host folder to start from, then walk the
 * components below it. ResolveDosPath picks the folder from the drive letter, the leading
 * separator or the current directory, while ResolveUnder is given it; both end in Walk, which has
 * MatchComponent look up the host spelling of each name. Success does not mean that the path
 * exists.
 */
#include "kernel/dospath.h"
#include "internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace lv::platform {

namespace {

constexpr size_t kMaxPath = 4096;

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Splits at separators, dropping empty parts.
std::vector<std::string_view> SplitComponents(std::string_view path) {
    // The parts are views into path, so the caller keeps its buffer alive while using them.
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) ++i;
        size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        if (i > start) parts.push_back(path.substr(start, i - start));
    }
    return parts;
}

// A root of "/" with "a" gives "/a", not "//a"; an empty root ends up absolute.
std::string Join(const std::string& root, const std::vector<std::string>& parts) {
    std::string out = root;
    for (const std::string& p : parts) {
        if (out.empty() || out.back() != '/') out += '/';
        out += p;
    }
    return out.empty() ? std::string("/") : out;
}

// Walks the components below a fixed root, matching each against what exists.
bool Walk(const std::string& root, std::vector<std::string> parts, std::string_view rest, std::string* out) {
    for (std::string_view comp : SplitComponents(rest)) {
        if (comp == ".") continue;
        if (comp == "..") {
            // Works on the text alone: after a symbolic link, ".." returns to the folder holding
            // the link, not to the parent of its target.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // Earlier parts already have their host spelling here, so the folder being searched is the
        // real one.
        parts.push_back(MatchComponent(Join(root, parts), comp));
    }
    *out = Join(root, parts);
    return out->size() <= kMaxPath;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

std::string MatchComponent(const std::string& hostDir, std::string_view component) {
    std::string name(component);
    std::string full = hostDir;
    if (full.empty() || full.back() != '/') full += '/';
    struct stat st;
    // Links are not followed, so a dangling link still counts as an existing entry.
    if (fstatat(AT_FDCWD, (full + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;

    std::unique_ptr<DIR, DirCloser> dir(opendir(hostDir.empty() ? "/" : hostDir.c_str()));
    if (!dir) return name;
    std::string best;
    bool found = false;
    while (const dirent* e = readdir(dir.get())) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        // readdir gives no fixed order, so the smallest name is kept: of "Sky.bmp" and "SKY.BMP"
        // the second wins, as 'K' sorts before 'k'.
        if (EqualsIgnoreCase(entry, component) && (!found || entry < best)) {
            best = entry;
            found = true;
        }
    }
    return found ? best : name;
}

bool DriveRoot(char letter, std::string* hostRoot) {
    const char drive = Fold(letter);
    if (drive < 'a' || drive > 'z') return false;
    if (drive == 'z') {
        *hostRoot = "/";
        return true;
    }
    // The setting is asked before the environment, so it wins when both map the same letter.
    if (Fold(P().settings.extraDrive) == drive) {
        *hostRoot = P().settings.extraDriveFolder;
        return true;
    }
    std::string var = "LUMIVAR_DRIVE_";
    var += char(drive - 'a' + 'A');
    const char* mapped = std::getenv(var.c_str());
    if (!mapped || mapped[0] != '/') return false;
    *hostRoot = mapped;
    return true;
}

bool ResolveUnder(const std::string& hostDir, std::string_view relative, std::string* hostPath) {
    if (hostDir.empty() || relative.size() > kMaxPath) return false;
    return Walk(hostDir, {}, relative, hostPath);
}

bool ResolveDosPath(std::string_view dosPath, std::string* hostPath) {
    if (dosPath.empty() || dosPath.size() > kMaxPath) return false;

    if (dosPath.size() >= 2 && dosPath[1] == ':') {
        std::string root;
        if (!DriveRoot(dosPath[0], &root)) return false;
        // "C:name" would be relative to the drive's current directory; each
        // drive's current directory is its root here.
        return Walk(root, {}, dosPath.substr(2), hostPath);
    }

    if (IsSeparator(dosPath[0])) return Walk("/", {}, dosPath, hostPath);

    // Relative to the current directory: start from its components, so that
    // ".." may climb above it.
    std::string cwd;
    {
        // With a null buffer getcwd allocates the result with malloc, hence free as the deleter.
        std::unique_ptr<char, decltype(&std::free)> buf(getcwd(nullptr, 0), &std::free);
        if (!buf) return false;
        cwd = buf.get();
    }
    // In /home/u the name "..\pics" starts from home and u, drops u and gives /home/pics.
    std::vector<std::string> parts;
    for (std::string_view c : SplitComponents(cwd)) parts.emplace_back(c);
    return Walk("/", std::move(parts), dosPath, hostPath);
}

}  // namespace lv::platform

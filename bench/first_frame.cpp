// Time from exec to a program's first drawing on an X display, told by the
// X server itself: a Damage object on the root window reports every change to
// the screen, whichever window or client makes it. Any program can be timed
// this way, the saver and its peers alike.
//
// Usage: first_frame [--settle MS] [--timeout MS] -- COMMAND [ARGS...]
//   Prints "first MS" (exec to the first change of the screen), "cpu MS" (the
//   CPU time the program had used by then, all its threads: on a busy
//   machine wall time counts the waits for a core too) and, with
//   --settle, "settled MS": the time of the last change before the screen
//   stood still for that long (a dialog fully drawn). The command is then
//   ended with SIGTERM. Exit code 0, or 1 when nothing was drawn in time.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// CPU time of every thread of a process so far, in ms (from the scheduler's own accounting).
double CpuMs(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long run = 0;
                if (std::fscanf(f, "%llu", &run) == 1) ns += double(run);
                std::fclose(f);
            }
        }
        closedir(d);
    }
    return ns / 1e6;
}

int Usage() {
    std::fprintf(stderr, "usage: first_frame [--settle MS] [--timeout MS] -- COMMAND [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double settleMs = 0, timeoutMs = 10000;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if ((a == "--settle" || a == "--timeout") && i + 1 < argc) {
            double v = std::atof(argv[++i]);
            if (v <= 0) return Usage();
            (a == "--settle" ? settleMs : timeoutMs) = v;
        } else {
            return Usage();
        }
    }
    if (i >= argc) return Usage();

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(dpy, &eventBase, &errorBase)) {
        std::fprintf(stderr, "first_frame: the X server has no Damage extension\n");
        return 1;
    }
    Damage damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportNonEmpty);
    XSync(dpy, False);
    // Whatever the damage object reports of the time before the start is not counted.
    XDamageSubtract(dpy, damage, None, None);
    XSync(dpy, True);

    const double start = NowMs();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[i], argv + i);
        std::perror("first_frame: exec");
        _exit(127);
    }
    if (child < 0) {
        std::perror("first_frame: fork");
        return 1;
    }

    double first = -1, last = -1, cpu = -1;
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == eventBase + XDamageNotify) {
                const double t = NowMs() - start;
                if (first < 0) {
                    first = t;
                    cpu = CpuMs(child);
                }
                last = t;
                XDamageSubtract(dpy, damage, None, None);  // report the next change too
            }
        }
        const double now = NowMs() - start;
        if (first >= 0 && (settleMs <= 0 || now - last >= settleMs)) break;
        if (now >= timeoutMs) break;
        double wait = first >= 0 ? last + settleMs - now : timeoutMs - now;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, int(wait) + 1);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XDamageDestroy(dpy, damage);
    XCloseDisplay(dpy);
    if (first < 0) {
        std::fprintf(stderr, "first_frame: nothing was drawn within %.0f ms\n", timeoutMs);
        return 1;
    }
    std::printf("first %.1f\n", first);
    std::printf("cpu %.1f\n", cpu);
    if (settleMs > 0) std::printf("settled %.1f\n", last);
    return 0;
}

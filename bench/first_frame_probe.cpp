// Starts a program, waits until its first top-level window with a given title is on screen and has
// been drawn into, then kills the program and ends. Timed from outside (hyperfine), this is the time
// a user waits for the first window.
//
//   first_frame_probe [--verbose] TITLE PROGRAM [ARGUMENTS...]
//
// Exit status 0 when the window was drawn, 1 when the program ended or showed nothing within a
// minute, 2 without a usable X display. --verbose prints when windows were mapped and drawn.
//
// "On screen and drawn" is: the window is mapped and the X server has reported damage to it after
// mapping. The probe watches every new top-level window from before it is mapped, so no drawing can
// slip past it; Qt maps its windows without a background (no server-side paint on map), so the first
// damage is the program's own first frame.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Watched {
    Damage damage = 0;
    bool mapped = false;
    bool wanted = false; // mapped with the title we wait for
};

double secondsSince(const timespec &start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

std::string windowTitle(Display *display, Window window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &remaining,
                           &data) == Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    if (title.empty()) {
        char *name = nullptr;
        if (XFetchName(display, window, &name) && name)
            title = name;
        if (name)
            XFree(name);
    }
    return title;
}

// A window that is gone between the event and our request is not an error worth stopping for.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

pid_t startProgram(char **argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

void stopProgram(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    bool verbose = false;
    if (first < argc && std::strcmp(argv[first], "--verbose") == 0) {
        verbose = true;
        ++first;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--verbose] TITLE PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string wantedTitle = argv[first];
    char **program = argv + first + 1;
    const int timeoutSeconds = 60;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame_probe: cannot open the X display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    int damageMajor = 1;
    int damageMinor = 1;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XDamageQueryVersion(display, &damageMajor, &damageMinor)) {
        std::fprintf(stderr, "first_frame_probe: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = startProgram(program);
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }

    std::map<Window, Watched> windows;
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                Watched &watched = windows[event.xcreatewindow.window];
                watched.damage = XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == MapNotify && event.xmap.event == root) {
                const auto it = windows.find(event.xmap.window);
                if (it == windows.end())
                    continue;
                // The title is read here, once, so no round trip stands between the damage and the stop.
                const std::string title = windowTitle(display, event.xmap.window);
                it->second.mapped = true;
                it->second.wanted = title == wantedTitle;
                if (verbose)
                    std::fprintf(stderr, "%.3f s: mapped 0x%lx \"%s\"\n", secondsSince(start), event.xmap.window,
                                 title.c_str());
            } else if (event.type == UnmapNotify && event.xunmap.event == root) {
                const auto it = windows.find(event.xunmap.window);
                if (it != windows.end())
                    it->second.mapped = false;
            } else if (event.type == DestroyNotify && event.xdestroywindow.event == root) {
                windows.erase(event.xdestroywindow.window);
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto *notify = reinterpret_cast<XDamageNotifyEvent *>(&event);
                const auto it = windows.find(notify->drawable);
                if (it != windows.end() && it->second.mapped && it->second.wanted) {
                    if (verbose)
                        std::fprintf(stderr, "%.3f s: drawn 0x%lx\n", secondsSince(start), notify->drawable);
                    stopProgram(pid);
                    if (verbose)
                        std::fprintf(stderr, "%.3f s: ended\n", secondsSince(start));
                    return 0;
                }
                XDamageSubtract(display, notify->damage, None, None);
            }
        }

        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "first_frame_probe: %s ended before its window was drawn\n", program[0]);
            return 1;
        }
        if (secondsSince(start) > timeoutSeconds) {
            std::fprintf(stderr, "first_frame_probe: no window \"%s\" within %d s\n", wantedTitle.c_str(),
                         timeoutSeconds);
            stopProgram(pid);
            return 1;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 20000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
}

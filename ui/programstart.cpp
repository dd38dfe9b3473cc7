// What a program's file runs first: it holds the end signals back and runs the program proper, the file
// beside it named as it is with ".bin", in its place (the same process, arguments and environment). The
// program proper loads and links its libraries for tens of milliseconds before its own code runs, hundreds
// on a busy machine; an end signal held back meanwhile waits for its kvui::ProgramEnd, which ends it as
// cleanly as one that comes later. Linked statically, so that nothing runs before the signals are held.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/endsignals.h"

int main(int, char** argv) {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : kvui::kEndSignals) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, nullptr);

    static constexpr char kProper[] = ".bin";
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || size_t(n) + sizeof kProper > sizeof path) {
        if (n > 0) errno = ENAMETOOLONG;
        std::fprintf(stderr, "%s: where this program lies is not known: %s\n", argv[0], std::strerror(errno));
        return 127;
    }
    std::memcpy(path + n, kProper, sizeof kProper);
    execv(path, argv);
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], path, std::strerror(errno));
    return 127;
}

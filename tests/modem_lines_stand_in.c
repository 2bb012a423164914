/*
 * The interface on a pseudo-terminal, for a program that drives it as a
 * serial port (serbus, or wine's processes for serbus.exe): loaded with
 * LD_PRELOAD, it answers the modem ioctls (TIOCMGET, TIOCMSET, TIOCMBIS,
 * TIOCMBIC), which a pseudo-terminal has none of, for the one terminal
 * that SERBUS_STAND_IN_TTY names: DTR and RTS as set, DCD asserted while
 * DTR pulls the data line low, as the level converter does with nothing on
 * the bus.  Each such call, and each open of that terminal, is appended to
 * the file SERBUS_STAND_IN_LOG ("get 0x6", "set 0x4", "open").  Every
 * other call goes to the system.  Built for 64-bit and for 32-bit wine,
 * each of which loads the one of its class.
 *
 * As a USB adapter: SERBUS_STAND_IN_OPEN_MS makes the process's first open
 * of that terminal take so many milliseconds (an adapter's open sends
 * requests of its own; a port already open opens at once), and
 * SERBUS_STAND_IN_EVENTS gets a line for each open, when it is made, and
 * each line change, with the monotonic clock's time in
 * nanoseconds and the process ("81234567 4242 open", "81299999 4242 set
 * 0x6"), so that several processes on one port can be told apart in time.
 */
#define _GNU_SOURCE
/* Each name is defined here as itself (open and open64, ioctl and
 * __ioctl_time64): a 32-bit build's large-file and 64-bit-time flags would
 * have the headers make one mean the other. */
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int lines; /* TIOCM_DTR | TIOCM_RTS as set */

static int (*systemOpen(void))(const char*, int, ...)
{
    static int (*found)(const char*, int, ...);
    if (!found)
        found = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    return found;
}

static int isStandInNode(const struct stat* node)
{
    const char* tty = getenv("SERBUS_STAND_IN_TTY");
    struct stat named;
    return tty && stat(tty, &named) == 0 && S_ISCHR(node->st_mode) && node->st_rdev == named.st_rdev;
}

static int isStandIn(int fd)
{
    struct stat opened;
    return fstat(fd, &opened) == 0 && isStandInNode(&opened);
}

static void noteLine(const char* line)
{
    const char* log = getenv("SERBUS_STAND_IN_LOG");
    FILE* file = log ? fopen(log, "a") : NULL;
    if (file) {
        fprintf(file, "%s\n", line);
        fclose(file);
    }
}

static void note(const char* what, int bits)
{
    char line[32];
    snprintf(line, sizeof line, "%s 0x%x", what, bits);
    noteLine(line);
}

static void event(const char* what, int bits)
{
    const char* events = getenv("SERBUS_STAND_IN_EVENTS");
    if (!events)
        return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    const int length = snprintf(line, sizeof line, "%lld %d %s 0x%x\n",
                                (long long)now.tv_sec * 1000000000LL + now.tv_nsec, (int)getpid(), what, bits);
    const int fd = systemOpen()(events, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        /* One write of a short line: processes' lines never mix. */
        if (write(fd, line, (size_t)length) != length)
            abort();
        close(fd);
    }
}

typedef int (*Ioctl)(int, unsigned long, ...);

static int answer(Ioctl* system, const char* name, int fd, unsigned long request, void* argument)
{
    if (!*system)
        *system = (Ioctl)dlsym(RTLD_NEXT, name);
    const int modem = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
    if (!modem || !isStandIn(fd))
        return (*system)(fd, request, argument);
    int* bits = argument;
    const int driven = TIOCM_DTR | TIOCM_RTS;
    switch (request) {
    case TIOCMGET: *bits = lines | ((lines & TIOCM_DTR) ? TIOCM_CAR : 0); note("get", *bits); return 0;
    case TIOCMSET: lines = *bits & driven; break;
    case TIOCMBIS: lines |= *bits & driven; break;
    case TIOCMBIC: lines &= ~*bits; break;
    }
    note("set", lines);
    event("set", lines);
    return 0;
}

int ioctl(int fd, unsigned long request, ...)
{
    static Ioctl system;
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return answer(&system, "ioctl", fd, request, argument);
}

#ifdef __i386__
/* 32-bit wine, built with a 64-bit time_t, calls this name instead. */
int __ioctl_time64(int fd, unsigned long request, ...)
{
    static Ioctl system;
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return answer(&system, "__ioctl_time64", fd, request, argument);
}
#endif

static int openSlowly(const char* path, int flags, mode_t mode)
{
    struct stat node;
    const int standIn = stat(path, &node) == 0 && isStandInNode(&node);
    static int opened;
    const char* delay = getenv("SERBUS_STAND_IN_OPEN_MS");
    if (standIn && delay && !opened++) {
        const long ms = atol(delay);
        const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    const int fd = systemOpen()(path, flags, mode);
    if (standIn && fd >= 0) {
        noteLine("open");
        event("open", lines);
    }
    return fd;
}

static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openSlowly(path, flags, mode);
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));

/* What a fortified build calls for an open whose flags it cannot see. */
int __open_2(const char* path, int flags)
{
    return openSlowly(path, flags, 0);
}

int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));

/*
 * Preloaded by the harness scripts' test (harness_scripts_test.py) into the
 * scripts it runs: the moment of a loaded machine, made certain. An open()
 * that creates the simulator's output file (a file "out" in a folder
 * "brenlow-devsim.*", which virtual-serial.sh with-simulator makes) takes
 * BRENLOW_SLOW_CREATE_MS milliseconds (1000 by default) before it creates it,
 * as when the process that creates it gets no processor for that long. A
 * script that reads the file before it exists fails then every time, not once
 * in a while. Every other open, and an open of that file once it exists, goes
 * to the C library at once.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*OpenFn)(const char *, int, ...);

static int isSimulatorOutput(const char *path)
{
    const char *name = strrchr(path, '/');
    if (!name || strcmp(name, "/out") != 0)
        return 0;
    const char *folder = strstr(path, "/brenlow-devsim.");
    return folder && strchr(folder + 1, '/') == name;
}

static void waitBeforeCreating(const char *path, int flags)
{
    if (!(flags & O_CREAT) || !isSimulatorOutput(path) || access(path, F_OK) == 0)
        return;
    const char *setting = getenv("BRENLOW_SLOW_CREATE_MS");
    const long ms = setting ? strtol(setting, NULL, 10) : 1000;
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

static int forward(const char *symbol, const char *path, int flags, mode_t mode)
{
    OpenFn real = (OpenFn)dlsym(RTLD_NEXT, symbol);
    return real(path, flags, mode);
}

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    waitBeforeCreating(path, flags);
    return forward("open", path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    waitBeforeCreating(path, flags);
    return forward("open64", path, flags, mode);
}

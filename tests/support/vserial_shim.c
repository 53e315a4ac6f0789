/*
 * Preloaded into a process that opens a pseudo-terminal as a serial port.
 *
 * Serial libraries read and set the modem lines (TIOCMGET, TIOCMSET, TIOCMBIS,
 * TIOCMBIC) when they open and configure a port; a pseudo-terminal has no modem
 * lines and refuses these requests with ENOTTY, so the open fails. This shim
 * answers them for pseudo-terminal slaves only, with lines that look like a
 * connected adapter (DTR, RTS, CTS, DSR and CD up) and remembers what the
 * process sets, per descriptor. Every other request, and every request on any
 * other file, goes to the C library unchanged.
 *
 * In a sanitizer build the sanitizer runtime must be preloaded before this
 * library, so that its own ioctl interceptor stays first.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

enum { kTrackedDescriptors = 4096 };
/* Unix98 pseudo-terminal slaves use the majors 136 to 143. */
enum { kPtySlaveMajorFirst = 136, kPtySlaveMajorLast = 143 };

static const unsigned kInitialLines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
/* Marks a descriptor whose lines were set up; never a modem-line bit. */
static const unsigned kTouched = 0x80000000u;

/* Lines per descriptor; a descriptor beyond the table shares the fallback. */
static _Atomic unsigned lines[kTrackedDescriptors];
static _Atomic unsigned fallbackLines = 0;

typedef int (*IoctlFn)(int, unsigned long, ...);

static IoctlFn realIoctl(void)
{
    static _Atomic(IoctlFn) real = NULL;
    IoctlFn fn = atomic_load(&real);
    if (!fn) {
        fn = (IoctlFn)dlsym(RTLD_NEXT, "ioctl");
        atomic_store(&real, fn);
    }
    return fn;
}

static int isPtySlave(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    const unsigned m = major(st.st_rdev);
    return m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast;
}

static _Atomic unsigned *slot(int fd)
{
    return (fd >= 0 && fd < kTrackedDescriptors) ? &lines[fd] : &fallbackLines;
}

static int modemLines(int fd, unsigned long request, int *arg)
{
    _Atomic unsigned *state = slot(fd);
    unsigned current = atomic_load(state);
    if (!(current & kTouched))
        current = kInitialLines;
    const unsigned given = (unsigned)*arg & ~kTouched;
    switch (request) {
    case TIOCMGET:
        *arg = (int)(current & ~kTouched);
        return 0;
    case TIOCMSET:
        current = given;
        break;
    case TIOCMBIS:
        current |= given;
        break;
    case TIOCMBIC:
        current &= ~given;
        break;
    }
    atomic_store(state, current | kTouched);
    return 0;
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);

    IoctlFn real = realIoctl();
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    const int saved = errno;
    const int rc = real(fd, request, arg);
    if (rc == -1 && errno == ENOTTY && arg
        && (request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC)
        && isPtySlave(fd)) {
        errno = saved;
        return modemLines(fd, request, (int *)arg);
    }
    return rc;
}

/* Starts a windowed program and watches its window from the X server's side: the time from
 * the start of the process to the first frame that shows a sky with stars on it, then, after a
 * settling time, the proportional memory (PSS) of the program and every process it started.
 * The program is ended afterwards.
 *
 * "A sky with stars" is read from the pixels alone, the same way for every program: inside
 * the bounding box of the sky-disc colour #0a0f1e (at least MIN_DISC_PIXELS of them), at least
 * --min-stars pixels that are bright on every channel, as the star dots (#f6f7ff) are and the
 * map's rings and labels are not. Each time the window is damaged, its image is taken again.
 *
 * usage: first-paint [--timeout-s N] [--settle-s N] [--min-stars N] [--trace] -- COMMAND [ARG...]
 * --trace writes each window's mapping and each look at its pixels to standard error.
 * Prints one JSON object on standard output; exits 0 when the sky was seen, 1 otherwise. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MAX_WINDOWS = 16, MAX_PROCS = 256, MIN_DISC_PIXELS = 20000, MIN_WINDOW_WIDTH_PX = 600 };

static double now_s(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int near(int value, int target) { return value >= target - 3 && value <= target + 3; }

static unsigned long pixel(const XImage *image, int x, int y) {
    /* 24-bit visuals keep a pixel in 32 bits: read it directly, as XGetPixel is slow. */
    if (image->bits_per_pixel == 32)
        return *(const unsigned int *)(image->data + (long)y * image->bytes_per_line + (long)x * 4);
    return XGetPixel((XImage *)image, x, y);
}

/* Counts the bright pixels inside the sky disc; -1 when there is no disc yet. */
static long star_pixels(XImage *image) {
    long disc = 0;
    int left = image->width, right = -1, top = image->height, bottom = -1;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long p = pixel(image, x, y);
            int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
            if (near(r, 0x0a) && near(g, 0x0f) && near(b, 0x1e)) {
                ++disc;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
        }
    }
    if (disc < MIN_DISC_PIXELS) return -1;
    /* Only inside the circle the box holds: the compass letters sit just outside it. */
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double radius = (right - left) / 2.0;
    long bright = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > radius * radius) continue;
            unsigned long p = pixel(image, x, y);
            if (((p >> 16) & 0xff) >= 110 && ((p >> 8) & 0xff) >= 110 && (p & 0xff) >= 110) ++bright;
        }
    }
    return bright;
}

/* The children of pid, and theirs, found through /proc; returns how many were stored. */
static int descendants(pid_t root, pid_t *out, int capacity) {
    int count = 0;
    out[count++] = root;
    for (int i = 0; i < count; ++i) {
        DIR *proc = opendir("/proc");
        if (!proc) break;
        struct dirent *entry;
        while ((entry = readdir(proc)) && count < capacity) {
            char *end;
            long pid = strtol(entry->d_name, &end, 10);
            if (*end || pid <= 0) continue;
            char path[64], stat[512];
            snprintf(path, sizeof path, "/proc/%ld/stat", pid);
            FILE *f = fopen(path, "r");
            if (!f) continue;
            size_t n = fread(stat, 1, sizeof stat - 1, f);
            fclose(f);
            stat[n] = '\0';
            /* The name may hold spaces and brackets: the fields after it start at the last ')'. */
            char *after = strrchr(stat, ')');
            int ppid = 0;
            if (after && sscanf(after + 1, " %*c %d", &ppid) == 1 && ppid == out[i]) out[count++] = (pid_t)pid;
        }
        closedir(proc);
    }
    return count;
}

static long pss_kib(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    long value = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "Pss: %ld kB", &value) == 1) break;
    fclose(f);
    return value;
}

/* When the process started, in seconds since boot (field 22 of its stat line). */
static double started_s(pid_t pid) {
    char path[64], stat[512];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    size_t n = fread(stat, 1, sizeof stat - 1, f);
    fclose(f);
    stat[n] = '\0';
    char *after = strrchr(stat, ')');
    unsigned long long ticks = 0;
    if (!after || sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                         &ticks) != 1)
        return 0;
    return (double)ticks / (double)sysconf(_SC_CLK_TCK);
}

static void process_name(pid_t pid, char *name, size_t size) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/comm", (int)pid);
    FILE *f = fopen(path, "r");
    name[0] = '\0';
    if (!f) return;
    if (fgets(name, (int)size, f)) name[strcspn(name, "\n")] = '\0';
    fclose(f);
}

static void end_all(pid_t *pids, int count) {
    for (int i = 0; i < count; ++i) kill(pids[i], SIGTERM);
    for (int attempt = 0; attempt < 50; ++attempt) {
        int alive = 0;
        for (int i = 0; i < count; ++i) alive += kill(pids[i], 0) == 0;
        if (!alive) return;
        waitpid(-1, NULL, WNOHANG);
        usleep(100000);
    }
    for (int i = 0; i < count; ++i) kill(pids[i], SIGKILL);
}

int main(int argc, char **argv) {
    double timeout_s = 30, settle_s = 8;
    long min_stars = 200;
    int trace = 0;
    int first = 1;
    for (; first < argc && strcmp(argv[first], "--") != 0; ++first) {
        if (!strcmp(argv[first], "--trace")) {
            trace = 1;
            continue;
        }
        if (first + 1 >= argc) break;
        if (!strcmp(argv[first], "--timeout-s")) timeout_s = atof(argv[++first]);
        else if (!strcmp(argv[first], "--settle-s")) settle_s = atof(argv[++first]);
        else if (!strcmp(argv[first], "--min-stars")) min_stars = atol(argv[++first]);
        else break;
    }
    if (first >= argc - 1 || strcmp(argv[first], "--") != 0) {
        fprintf(stderr, "usage: first-paint [--timeout-s N] [--settle-s N] [--min-stars N] [--trace] -- COMMAND [ARG...]\n");
        return 2;
    }
    char **command = argv + first + 1;

    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "first-paint: cannot open the display\n");
        return 2;
    }
    int damage_event, damage_error;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        fprintf(stderr, "first-paint: the X server has no DAMAGE extension\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = now_s();
    pid_t child = fork();
    if (child < 0) {
        perror("first-paint: fork");
        return 2;
    }
    if (child == 0) {
        /* Standard output carries the result alone: the program writes to standard error. */
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(command[0], command);
        fprintf(stderr, "first-paint: cannot start %s: %s\n", command[0], strerror(errno));
        _exit(127);
    }

    int window_count = 0;  /* windows watched */
    double painted_s = -1;
    long stars_seen = -1;
    Window painted_window = 0;
    while (painted_s < 0 && now_s() - start < timeout_s) {
        if (!XPending(display)) {
            struct pollfd fd = {.fd = ConnectionNumber(display), .events = POLLIN};
            poll(&fd, 1, 50);
            if (waitpid(child, NULL, WNOHANG) == child) break;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect &&
            window_count < MAX_WINDOWS) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                attributes.width >= MIN_WINDOW_WIDTH_PX) {
                ++window_count;
                if (trace) fprintf(stderr, "first-paint: %.3f s window 0x%lx mapped\n", now_s() - start, event.xmap.window);
                XDamageCreate(display, event.xmap.window, XDamageReportNonEmpty);
            }
        } else if (event.type == damage_event + XDamageNotify) {
            XDamageNotifyEvent *damage = (XDamageNotifyEvent *)&event;
            XDamageSubtract(display, damage->damage, None, None);
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, damage->drawable, &attributes)) continue;
            XImage *image = XGetImage(display, damage->drawable, 0, 0, (unsigned)attributes.width,
                                      (unsigned)attributes.height, AllPlanes, ZPixmap);
            if (!image) continue;
            const long stars = star_pixels(image);
            XDestroyImage(image);
            if (stars > stars_seen) stars_seen = stars;
            if (trace) fprintf(stderr, "first-paint: %.3f s star pixels %ld\n", now_s() - start, stars);
            if (stars >= min_stars) {
                painted_s = now_s() - start;
                painted_window = damage->drawable;
            }
        }
    }

    long total_kib = 0;
    pid_t pids[MAX_PROCS];
    int count = 0;
    if (painted_s >= 0) {
        /* Let start-up work settle (later snapshots, caches) before measuring memory. */
        const double until = now_s() + settle_s;
        while (now_s() < until && waitpid(child, NULL, WNOHANG) == 0) usleep(100000);
    }
    count = descendants(child, pids, MAX_PROCS);
    printf("{\"painted_s\": %.3f, \"brightest_star_pixels\": %ld, \"window\": \"0x%lx\", \"processes\": [",
           painted_s, stars_seen, (unsigned long)painted_window);
    for (int i = 0; i < count; ++i) {
        char name[64];
        process_name(pids[i], name, sizeof name);
        const long kib = pss_kib(pids[i]);
        total_kib += kib;
        /* After the program itself: when each of its helpers came up. */
        const double after_s = started_s(pids[i]) - started_s(child);
        printf("%s{\"pid\": %d, \"name\": \"%s\", \"pss_kib\": %ld, \"started_after_s\": %.2f}", i ? ", " : "",
               (int)pids[i], name, kib, after_s);
    }
    printf("], \"pss_kib\": %ld}\n", total_kib);
    fflush(stdout);
    end_all(pids, count);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    return painted_s >= 0 ? 0 : 1;
}

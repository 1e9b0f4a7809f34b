/* vexa-sim-wrapper COMMAND [ARGS...]
 *
 * Runs COMMAND against the virtual chassis: with the simulator's preload
 * library in front of umockdev's in LD_PRELOAD (the test wrapper of the
 * programs that hold a chassis). As root, and when TMPDIR is unset, COMMAND
 * also gets a mount namespace of its own with a tmpfs on /run/vexa-sim as
 * TMPDIR, where the test beds of the chassis it builds go: in memory a
 * chassis is built and taken apart in a fraction of the time a disk's
 * journal takes, and the files go with the namespace. Its children share
 * it. VEXA_SIM_WRAPPER_TMPDIR=1 says that TMPDIR is the wrapper's (a
 * benchmark that runs a launcher as a user would leaves it out). */
#define _GNU_SOURCE
#include <errno.h>
#include <sched.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SIM_PRELOAD
#error "SIM_PRELOAD names the simulator's preload library"
#endif

static const char test_bed_dir[] = "/run/vexa-sim"; /* root's alone */

/* True when COMMAND's test beds go in a tmpfs of its own. */
static bool test_beds_in_memory(void)
{
    const char *tmpdir = getenv("TMPDIR");
    if ((tmpdir != NULL && *tmpdir != '\0') || geteuid() != 0)
        return false;
    if ((mkdir("/run", 0755) != 0 && errno != EEXIST) ||
        (mkdir(test_bed_dir, 0700) != 0 && errno != EEXIST))
        return false;
    struct stat st;
    if (lstat(test_bed_dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0)
        return false;
    /* Sticky and open to all, as /tmp: a test may run a program as another
     * user. */
    return unshare(CLONE_NEWNS) == 0 && mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) == 0 &&
           mount("tmpfs", test_bed_dir, "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: vexa-sim-wrapper COMMAND [ARGS...]\n");
        return 2;
    }
    if (test_beds_in_memory() && (setenv("TMPDIR", test_bed_dir, 1) != 0 ||
                                  setenv("VEXA_SIM_WRAPPER_TMPDIR", "1", 1) != 0)) {
        perror("vexa-sim-wrapper: setenv");
        return 127;
    }
    const char *old = getenv("LD_PRELOAD");
    const char *preloads = SIM_PRELOAD ":libumockdev-preload.so.0";
    size_t size = strlen(preloads) + (old != NULL ? strlen(old) + 1 : 0) + 1;
    char *preload = malloc(size);
    if (preload == NULL) {
        perror("vexa-sim-wrapper");
        return 127;
    }
    snprintf(preload, size, "%s%s%s", preloads, old != NULL && *old ? ":" : "",
             old != NULL ? old : "");
    if (setenv("LD_PRELOAD", preload, 1) != 0) {
        perror("vexa-sim-wrapper: setenv");
        return 127;
    }
    free(preload);
    execvp(argv[1], argv + 1);
    fprintf(stderr, "vexa-sim-wrapper: cannot run '%s': %s\n", argv[1], strerror(errno));
    return 127;
}

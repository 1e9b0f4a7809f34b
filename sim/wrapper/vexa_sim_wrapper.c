/* vexa-sim-wrapper COMMAND [ARGS...]
 *
 * Runs COMMAND against the virtual chassis: with the simulator's preload
 * library in front of umockdev's in LD_PRELOAD (the test wrapper of the
 * programs that hold a chassis). As root, and when TMPDIR is unset, COMMAND
 * also gets a mount namespace of its own with a tmpfs on /run/vexa-sim as
 * TMPDIR, where the test beds of the chassis it builds go: in memory a
 * chassis is built and taken apart in a fraction of the time a disk's
 * journal takes, and the files go with the namespace. Its children share
 * it. COMMAND gets a System V IPC namespace of its own as well
 * (ipc_namespace.h): the switch's hardware lock of the programs it runs on
 * its chassis is theirs, and test programs side by side never wait for each
 * other's. VEXA_SIM_WRAPPER_TMPDIR=1 says that TMPDIR is the wrapper's (a
 * benchmark that runs a launcher as a user would leaves it out). */
#define _GNU_SOURCE
#include "ipc_namespace.h"
#include "test_bed_tmpfs.h"

#include <errno.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef SIM_PRELOAD
#error "SIM_PRELOAD names the simulator's preload library"
#endif

/* True when COMMAND's test beds go in a tmpfs of its own. Sticky and open to
 * all, as /tmp: a test may run a program as another user. */
static bool test_beds_in_memory(void)
{
    const char *tmpdir = getenv("TMPDIR");
    if (tmpdir != NULL && *tmpdir != '\0')
        return false;
    return vexa_sim_mount_test_bed_tmpfs(false, "mode=1777");
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: vexa-sim-wrapper COMMAND [ARGS...]\n");
        return 2;
    }
    char why[256];
    if (vexa_sim_private_ipc_namespace(why, sizeof why) < 0) {
        fprintf(stderr, "vexa-sim-wrapper: %s\n", why);
        return 127;
    }
    if (test_beds_in_memory() && (setenv("TMPDIR", VEXA_SIM_TEST_BED_TMPFS, 1) != 0 ||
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

/* The tmpfs that test beds go on as root: mounted on /run/vexa-sim in a
 * mount namespace of the calling process's own, which its children share
 * and which takes the files along when its last process ends. Used by
 * chassis-sim and by vexa-sim-wrapper (C and C++). */
#ifndef VEXA_SIM_TEST_BED_TMPFS_H
#define VEXA_SIM_TEST_BED_TMPFS_H

#include <errno.h>
#include <sched.h>
#include <stdbool.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

/* Root's alone: nobody else can put a link or a file of theirs there. */
#define VEXA_SIM_TEST_BED_TMPFS "/run/vexa-sim"

/* Mounts it, first making the process a mount namespace of its own unless
 * it has one (`private_namespace`); `options` gives the root's mode. False
 * (and nothing mounted) without root or when a step fails. */
static inline bool vexa_sim_mount_test_bed_tmpfs(bool private_namespace, const char *options)
{
    if (geteuid() != 0)
        return false;
    if ((mkdir("/run", 0755) != 0 && errno != EEXIST) ||
        (mkdir(VEXA_SIM_TEST_BED_TMPFS, 0700) != 0 && errno != EEXIST))
        return false;
    struct stat st;
    if (lstat(VEXA_SIM_TEST_BED_TMPFS, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0)
        return false;
    if (!private_namespace &&
        (unshare(CLONE_NEWNS) != 0 || mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0))
        return false;
    return mount("tmpfs", VEXA_SIM_TEST_BED_TMPFS, "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
}

#endif

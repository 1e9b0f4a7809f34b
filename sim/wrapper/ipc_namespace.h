/* The System V IPC namespace of one virtual chassis. The programs run on a
 * chassis serialise their hardware access with the switch's lock, a robust
 * mutex in System V shared memory (key 0xF00DF00D): in a namespace of the
 * chassis's own, shared by every program run on it, the lock means "this
 * switch", and programs on another chassis (tests side by side) never wait
 * for it. Used by chassis-sim and by vexa-sim-wrapper (C and C++).
 *
 * With CAP_SYS_ADMIN (root) the calling process gets an IPC namespace of its
 * own. Without it, a user namespace of its own comes with it (the process's
 * user and group mapped to themselves, nothing else changes for it), in
 * which it keeps CAP_IPC_OWNER in its ambient set for the programs it runs:
 * the lock's segment has no permission bits, and the user namespace that
 * owns the IPC namespace grants the privilege to bypass them. Where neither
 * can be made (unprivileged user namespaces turned off), the process stays
 * in the IPC namespace it has, and programs without the privilege go
 * unlocked. */
#ifndef VEXA_SIM_IPC_NAMESPACE_H
#define VEXA_SIM_IPC_NAMESPACE_H

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

/* Writes the whole text to a file of /proc/self; false when it cannot. */
static inline bool vexa_sim_write_proc_file(const char *path, const char *text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t size = strlen(text);
    const bool written = write(fd, text, size) == (ssize_t)size;
    return close(fd) == 0 && written;
}

/* CAP_IPC_OWNER made inheritable and ambient, so that it survives the exec
 * of the programs the process runs. */
static inline bool vexa_sim_keep_ipc_owner(void)
{
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    memset(data, 0, sizeof data);
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_IPC_OWNER)].inheritable |= CAP_TO_MASK(CAP_IPC_OWNER);
    return syscall(SYS_capset, &header, data) == 0 &&
           prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_IPC_OWNER, 0, 0) == 0;
}

/* Gives the calling process (and what it runs from now on) an IPC namespace
 * of its own, as above. Call it while the process has one thread (a user
 * namespace can be made only then). Returns 0; 1 when there is none, the
 * process staying in its IPC namespace as it was; -1 when a user namespace
 * was made but could not be set up, and the process cannot go on. `why`
 * (of `size` bytes) then says why. */
static inline int vexa_sim_private_ipc_namespace(char *why, size_t size)
{
    if (unshare(CLONE_NEWIPC) == 0)
        return 0;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWIPC) != 0) {
        snprintf(why, size, "no IPC namespace of its own: %s", strerror(errno));
        return 1;
    }
    char map[64];
    bool ready = vexa_sim_write_proc_file("/proc/self/setgroups", "deny");
    snprintf(map, sizeof map, "%u %u 1", (unsigned)uid, (unsigned)uid);
    ready = ready && vexa_sim_write_proc_file("/proc/self/uid_map", map);
    snprintf(map, sizeof map, "%u %u 1", (unsigned)gid, (unsigned)gid);
    ready = ready && vexa_sim_write_proc_file("/proc/self/gid_map", map);
    ready = ready && vexa_sim_keep_ipc_owner();
    if (!ready) {
        snprintf(why, size, "setting up a user namespace for the IPC namespace failed: %s",
                 strerror(errno));
        return -1;
    }
    return 0;
}

#endif

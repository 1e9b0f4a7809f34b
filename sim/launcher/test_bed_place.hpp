// Where chassis-sim puts its test bed. The test bed's few hundred small
// files are created and removed within one run, which on a file system in
// memory takes a fraction of what a disk's journal takes (a whole run on
// model A: 18 ms instead of 39 ms on this project's build machine).
//
// TMPDIR, when set, is the user's choice. Otherwise, as root, the launcher
// mounts a tmpfs of its own on /run/vexa-sim in its private mount namespace,
// which the command shares: every launcher has its own there, other
// processes see the empty directory, and the files go with the namespace
// when the launcher and its command have ended (nothing to remove or
// unmount). Otherwise XDG_RUNTIME_DIR, when it is a file system in memory;
// otherwise GLib's default (/tmp). Never /dev/shm: umockdev's preload takes
// every path under /dev for one of its device nodes (it sets up its
// transport for each file opened there, and a program that fails to open
// some fifty of them ends).
#pragma once

#include <optional>
#include <string>

namespace vexa::sim
{

class TestBedPlace
{
  public:
    // Sets TMPDIR for this process. Call before GLib first asks for the
    // temporary directory (it keeps its first answer) and before threads
    // start. `private_namespace`: the process has a mount namespace of its
    // own already (the switch temperature's). An error when TMPDIR names no
    // directory the launcher can write, else empty.
    std::string choose(bool private_namespace);
    // Whether the launcher changed TMPDIR, and what the user had (nullopt:
    // unset): the command's environment has the user's.
    bool tmpdir_changed() const { return changed_; }
    const std::optional<std::string> &user_tmpdir() const { return user_tmpdir_; }
    // Removes the test bed in `root` at the launcher's end: on the launcher's
    // own tmpfs nothing is left to do, elsewhere it goes file by file.
    void remove(const std::string &root) const;

  private:
    bool changed_ = false;
    bool own_tmpfs_ = false;
    std::optional<std::string> user_tmpdir_;
};

} // namespace vexa::sim

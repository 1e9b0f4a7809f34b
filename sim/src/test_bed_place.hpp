// Where chassis-sim puts its test bed. The test bed's few hundred small
// files are created and removed within one run, which on a file system in
// memory takes a fraction of what a disk's journal takes (a whole run on
// model A: 18 ms instead of 39 ms on this project's build machine).
//
// TMPDIR, when set, is the user's choice. Otherwise, as root, the launcher
// mounts a tmpfs of its own on a new directory in /tmp, in a private mount
// namespace that the command shares: its contents go with the two
// processes, and the directory is removed at the end. Otherwise
// XDG_RUNTIME_DIR, when it is a file system in memory; otherwise GLib's
// default (/tmp). Never /dev/shm: umockdev's preload takes every path under
// /dev for one of its device nodes (it sets up its transport for each file
// opened there, and a program that fails to open some fifty of them ends).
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
    // start (a mount namespace of its own is only had then).
    void choose();
    // Whether the launcher changed TMPDIR, and what the user had (nullopt:
    // unset): the command's environment has the user's.
    bool tmpdir_changed() const { return changed_; }
    const std::optional<std::string> &user_tmpdir() const { return user_tmpdir_; }
    // Unmounts the launcher's own tmpfs and removes its directory, if it has
    // one; once the test bed is gone.
    void release();
    // Removes the test bed in `root` and releases the place: on the
    // launcher's own tmpfs the files go with it, elsewhere one by one.
    void remove(const std::string &root);
    // The directory the test bed goes into, when the launcher chose it.
    const std::string &directory() const { return directory_; }

  private:
    bool changed_ = false;
    std::optional<std::string> user_tmpdir_;
    std::string directory_;
    std::string mount_; // the launcher's own tmpfs, or empty
};

} // namespace vexa::sim

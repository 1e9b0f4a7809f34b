// A file replaced whole: a reader holding the old file keeps reading the old
// text, the new name shows the new text, and a write that cannot be made
// leaves the old file and no temporary behind.
#include "atomic_file.hpp"

#include "vexa_test/temp_dir.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using vexa::tool::write_file_atomically;

// Opens the path anew, so it shows the file the name stands for now. A file that cannot be opened
// reads as empty.
std::string read(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names come in readdir order, unsorted, and a directory that cannot be opened gives an empty
// list.
std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporary)
{
    vexa_test::TempDir dir;
    const std::string path = dir.path() + "/vexa.prom";
    // The mode checked below depends on the umask: 0666 without 022 is 0644. Setting it here frees
    // the test from the caller's environment.
    const mode_t umask_before = umask(022);
    ASSERT_EQ(write_file_atomically(path, "first\n"), "");
    // Must be opened before the second write, so that it holds the first file.
    std::ifstream old_reader(path);
    struct stat before {
    };
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    ASSERT_EQ(write_file_atomically(path, "second pass\n"), "");
    EXPECT_EQ(read(path), "second pass\n");
    std::string old_text;
    std::getline(old_reader, old_text);
    EXPECT_EQ(old_text, "first"); // the reader's file was replaced, not rewritten
    struct stat after {
    };
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The open reader keeps the first inode in use, so its number cannot be given to the new file
    // by chance.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0644u);
    umask(umask_before);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"vexa.prom"});
}

TEST(AtomicFile, WhatCannotBeWrittenIsNamedAndChangesNothing)
{
    vexa_test::TempDir dir;
    const std::string subdir = dir.path() + "/sub";
    ASSERT_EQ(mkdir(subdir.c_str(), 0755), 0);
    // Each error is compared whole. A missing directory is named itself, without the file, and
    // /dev/full exists but is a device, so it is refused for its type.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"", "an empty file name"},
        {subdir + "/", subdir + "/: names a directory, not a file"},
        {subdir, subdir + ": not a regular file"},
        {dir.path() + "/missing/x.prom", dir.path() + "/missing: No such file or directory"},
        {"/dev/full", "/dev/full: not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(write_file_atomically(c.path, "text\n"), c.error);
    }
    // Checked after all the cases, so a temporary left by any of them in either directory would
    // show.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"sub"});
    EXPECT_TRUE(entries(subdir).empty());
}

} // namespace

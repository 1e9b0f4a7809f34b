// A private directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace vexa_test
{

// An empty path_ records that no directory was made, so check ok() first: without one, file("a")
// gives "/a", in the root directory.
class TempDir
{
  public:
    TempDir()
    {
        // mkdtemp replaces the six trailing X's in place, so it needs a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) {
            path_ = tmpl;
        }
    }
    ~TempDir()
    {
        if (!path_.empty()) {
            // With an error code, a failed removal doesn't throw out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // A copy would remove the same directory a second time, while the other object may still use
    // it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

    // Writes a file of the directory and returns its path.
    std::string put(const std::string &name, const std::string &content) const
    {
        std::string p = file(name);
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    static std::string read(const std::string &path)
    {
        // A file that cannot be opened reads as an empty string, just like an empty file.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::string path_;
};

} // namespace vexa_test

#pragma once
// A folder of the test's own under the temporary folder, removed with
// everything in it at the end of the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "serbus-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& relative = {}) const
    {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }

    // Writes the file, making its folders.
    std::string write(const std::string& relative, const std::string& contents) const
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
        return file.string();
    }

    std::string folder(const std::string& relative) const
    {
        std::filesystem::create_directories(root_ / relative);
        return path(relative);
    }

    std::string link(const std::string& relative, const std::string& target) const
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::create_symlink(target, file);
        return file.string();
    }

    // Empties a folder, leaving it in place.
    void clear(const std::string& relative) const
    {
        std::filesystem::remove_all(root_ / relative);
        std::filesystem::create_directories(root_ / relative);
    }

private:
    std::filesystem::path root_;
};

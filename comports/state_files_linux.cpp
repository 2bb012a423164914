// The state folder on Linux, as the XDG base-directory rules place it, and
// its files: never a link followed, nor a FIFO or a device opened.
#include "state_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "profile_store.h"

namespace comports {

namespace {

bool isFolder(const std::string& path)
{
    struct stat node {};
    return stat(path.c_str(), &node) == 0 && S_ISDIR(node.st_mode);
}

// A folder that may not be written: nothing is kept there, and that is no
// fault (the adapter is measured at every opening).
bool mayNotWrite(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Each missing folder of the path made, only the user may enter it.
int makeFolders(const std::string& path)
{
    if (isFolder(path))
        return 0;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return isFolder(path) ? 0 : ENOTDIR;
    }
}

std::string problemOf(const char* what, int error)
{
    return std::string(what) + ": " + errorText(error);
}

}  // namespace

std::string profileFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/serbus";
    const std::string home = homeFolder();
    return !home.empty() && isFolder(home) ? home + "/.local/state/serbus" : std::string();
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

StateFileText readStateFile(const std::string& path, std::size_t largest)
{
    // Looked at before it is opened (a device's open can raise its lines),
    // and again after, should another node have taken the name meanwhile.
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0)
        return {std::nullopt, errno == ENOENT ? std::string() : problemOf("cannot be looked at", errno)};
    if (S_ISLNK(named.st_mode))
        return {std::nullopt, "is a symbolic link"};
    if (!S_ISREG(named.st_mode))
        return {std::nullopt, "is not a regular file"};
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {std::nullopt, errno == ELOOP ? "is a symbolic link" : problemOf("cannot be read", errno)};
    struct stat file {};
    std::string problem;
    if (fstat(fd, &file) != 0)
        problem = problemOf("cannot be looked at", errno);
    else if (!S_ISREG(file.st_mode))
        problem = "is not a regular file";
    else if (file.st_uid != geteuid())
        problem = "is not yours (its owner is user " + std::to_string(file.st_uid) + ")";
    else if (file.st_mode & (S_IWGRP | S_IWOTH))
        problem = "may be written by others (mode " + octal(file.st_mode) + ")";
    else if (static_cast<std::size_t>(file.st_size) > largest)
        problem = "is too large (" + std::to_string(file.st_size) + " bytes)";
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while (problem.empty() && text.size() <= largest && (n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    if (problem.empty() && n < 0)
        problem = problemOf("cannot be read", errno);
    else if (problem.empty() && text.size() > largest)
        problem = "is too large (more than " + std::to_string(largest) + " bytes)";
    close(fd);
    if (!problem.empty())
        return {std::nullopt, problem};
    return {text, {}};
}

StateFileWrite writeStateFile(const std::string& folder, const std::string& name, const std::string& text)
{
    if (const int error = makeFolders(folder))
        return {false, mayNotWrite(error) ? std::string() : problemOf(("cannot make " + folder).c_str(), error)};
    std::string temporary = inFolder(folder, "." + name + ".XXXXXX");
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return {false, mayNotWrite(errno) ? std::string() : problemOf("cannot write in the folder", errno)};
    std::size_t done = 0;
    ssize_t n = 0;
    while (done < text.size() && (n = write(fd, text.data() + done, text.size() - done)) > 0)
        done += static_cast<std::size_t>(n);
    // The data reaches the disk before the name does: after a power cut the
    // file is the old one or the new one, not an empty one.
    int error = done < text.size() ? (n < 0 ? errno : EIO) : fdatasync(fd) != 0 ? errno : 0;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temporary.c_str(), inFolder(folder, name).c_str()) != 0)
        error = errno;
    if (error) {
        unlink(temporary.c_str());
        return {false, problemOf("cannot be written", error)};
    }
    return {true, {}};
}

StateFileRemoval removeStateFile(const std::string& path)
{
    if (unlink(path.c_str()) == 0)
        return {true, {}};
    return {false, errno == ENOENT ? std::string() : problemOf("cannot be removed", errno)};
}

std::vector<std::string> stateFileNames(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && name.size() > suffix.size() && name.ends_with(suffix))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace comports

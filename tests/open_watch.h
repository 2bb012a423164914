#pragma once
// Whether anything opens one file while the watch lives.  Opening a serial
// port raises its DTR and RTS, so some names must never be opened at all.

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0;
    }
    ~OpenWatch()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return watching_; }
    bool sawOpen() const
    {
        char events[sizeof(inotify_event) + 256];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    bool watching_ = false;
};

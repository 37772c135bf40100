#pragma once

#include <QString>
#include <sys/resource.h>
#include <sys/types.h>

// Real write failures that hold for the superuser too, who runs the tests in CI and whom permissions do
// not stop.

// While one lives, this process cannot make any file larger than the limit: the kernel refuses the
// write (EFBIG, SIGXFSZ ignored meanwhile), as a full disk refuses it (ENOSPC) once the free space is
// used up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_ = {};
    void (*previousHandler_)(int) = nullptr;
};

// While one lives, the process creates files with this umask (022 makes files readable by everyone
// unless the program restricts them itself).
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// A file system of a few kilobytes mounted at a folder, where the process may mount one (the superuser
// outside a container); writes there fail with ENOSPC once it is full. Unmounted when it goes.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, int kilobytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    // Writes a file that takes up all the space left; false when it could not.
    bool fill() const;

private:
    QString folder_;
    bool mounted_ = false;
};

// The permission bits of a file (-1 when it does not exist).
int modeOf(const QString& path);

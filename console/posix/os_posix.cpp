// The platform interface on POSIX systems.
#include "console/os.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace con::os {
namespace {

// The standard descriptors that were closed when the program started. Each
// is held open on /dev/null from before main on, so that no file opened
// later takes its number and receives what was meant for the console; its
// reads and writes still fail as they would have on the closed descriptor.
struct ClosedStandard {
    bool closed[3] = {};
    ClosedStandard()
    {
        for (int fd = 0; fd < 3; fd++) {
            if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
                continue;
            closed[fd] = true;
            int held = ::open("/dev/null", O_RDWR);
            if (held >= 0 && held != fd) {
                ::dup2(held, fd);
                ::close(held);
            }
        }
    }
};
const ClosedStandard closed_standard;

bool closed_at_start(std::intptr_t handle)
{
    if (handle < 0 || handle > 2 || !closed_standard.closed[handle])
        return false;
    errno = EBADF;
    return true;
}

} // namespace

std::intptr_t open_file(const char* system_name, Access access)
{
    int fd;
    do {
        if (access == Access::write)
            fd = ::open(system_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        else
            fd = ::open(system_name, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // A directory opens for reading here, but it is no file to read.
    struct stat st;
    if (access == Access::read && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

long read_file(std::intptr_t handle, void* buffer, std::size_t size)
{
    if (closed_at_start(handle))
        return -1;
    ssize_t n;
    do
        n = ::read(static_cast<int>(handle), buffer, size);
    while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long write_file(std::intptr_t handle, const void* buffer, std::size_t size)
{
    if (closed_at_start(handle))
        return -1;
    ssize_t n;
    do
        n = ::write(static_cast<int>(handle), buffer, size);
    while (n < 0 && errno == EINTR);
    if (n == 0) {
        errno = EIO;
        return -1;
    }
    return static_cast<long>(n);
}

int close_file(std::intptr_t handle) { return ::close(static_cast<int>(handle)); }

std::int64_t file_length(std::intptr_t handle)
{
    struct stat st;
    if (::fstat(static_cast<int>(handle), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t file_position(std::intptr_t handle)
{
    off_t at = ::lseek(static_cast<int>(handle), 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

bool set_file_position(std::intptr_t handle, std::int64_t offset)
{
    return ::lseek(static_cast<int>(handle), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool same_regular_file(std::intptr_t a, std::intptr_t b)
{
    struct stat x;
    struct stat y;
    return ::fstat(static_cast<int>(a), &x) == 0 && ::fstat(static_cast<int>(b), &y) == 0 &&
           S_ISREG(x.st_mode) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool may_write(const char* system_name)
{
    struct stat st;
    return ::stat(system_name, &st) == 0 && !S_ISDIR(st.st_mode) &&
           ::access(system_name, W_OK) == 0;
}

bool is_terminal(std::intptr_t handle) { return ::isatty(static_cast<int>(handle)) == 1; }

bool is_regular_file(std::intptr_t handle)
{
    struct stat st;
    return ::fstat(static_cast<int>(handle), &st) == 0 && S_ISREG(st.st_mode);
}

std::intptr_t standard_handle(int which) { return which; }

} // namespace con::os

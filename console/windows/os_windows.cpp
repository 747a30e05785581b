// The platform interface on Windows: files through CreateFileA, ReadFile and
// WriteFile, and the standard handles. Bytes pass unchanged: the layer's
// own text mode is the only translation, so output is the same as on POSIX.
#include "console/os.h"

#include "console/windows/system_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <windows.h>

namespace con::os {
namespace {

// One call moves at most this much; the callers loop for the rest.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

std::intptr_t open_file(const char* system_name, Access access)
{
    // Shared for reading and writing, as the C runtime's fopen shares. A
    // directory does not open without the backup flag, so it fails here as
    // it fails in the C runtime: access denied.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE h;
    if (access == Access::write)
        h = CreateFileA(system_name, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    else
        h = CreateFileA(system_name, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        win::set_errno_from_last_error();
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(h);
}

long read_file(std::intptr_t handle, void* buffer, std::size_t size)
{
    DWORD got = 0;
    if (!ReadFile(handle_of(handle), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                  nullptr)) {
        const DWORD code = GetLastError();
        // A pipe whose writer has closed it has come to its end.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF)
            return 0;
        errno = win::errno_of(code);
        return -1;
    }
    return static_cast<long>(got);
}

long write_file(std::intptr_t handle, const void* buffer, std::size_t size)
{
    DWORD put = 0;
    if (!WriteFile(handle_of(handle), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)),
                   &put, nullptr)) {
        win::set_errno_from_last_error();
        return -1;
    }
    if (put == 0) {
        errno = EIO;
        return -1;
    }
    return static_cast<long>(put);
}

int close_file(std::intptr_t handle)
{
    if (!CloseHandle(handle_of(handle))) {
        win::set_errno_from_last_error();
        return -1;
    }
    return 0;
}

std::int64_t file_length(std::intptr_t handle)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_of(handle), &size)) {
        win::set_errno_from_last_error();
        return -1;
    }
    return static_cast<std::int64_t>(size.QuadPart);
}

std::int64_t file_position(std::intptr_t handle)
{
    // Only a file on a disk has a position; a pipe or a console answers the
    // question with a meaningless 0.
    LARGE_INTEGER at;
    if (GetFileType(handle_of(handle)) != FILE_TYPE_DISK ||
        !SetFilePointerEx(handle_of(handle), LARGE_INTEGER{}, &at, FILE_CURRENT))
        return -1;
    return static_cast<std::int64_t>(at.QuadPart);
}

bool same_regular_file(std::intptr_t a, std::intptr_t b)
{
    if (GetFileType(handle_of(a)) != FILE_TYPE_DISK || GetFileType(handle_of(b)) != FILE_TYPE_DISK)
        return false;
    // The file's id needs no right on the handle: standard output opened
    // for writing alone answers too.
    FILE_ID_INFO x;
    FILE_ID_INFO y;
    if (GetFileInformationByHandleEx(handle_of(a), FileIdInfo, &x, sizeof x) &&
        GetFileInformationByHandleEx(handle_of(b), FileIdInfo, &y, sizeof y)) {
        // A handle that Wine passes on from the host has no volume number.
        const bool same_volume = x.VolumeSerialNumber == y.VolumeSerialNumber ||
                                 x.VolumeSerialNumber == 0 || y.VolumeSerialNumber == 0;
        return same_volume && std::memcmp(&x.FileId, &y.FileId, sizeof x.FileId) == 0;
    }
    // Before Windows 8 there is no file id: the index, which needs the right
    // to read the attributes.
    BY_HANDLE_FILE_INFORMATION p;
    BY_HANDLE_FILE_INFORMATION q;
    return GetFileInformationByHandle(handle_of(a), &p) &&
           GetFileInformationByHandle(handle_of(b), &q) &&
           p.dwVolumeSerialNumber == q.dwVolumeSerialNumber &&
           p.nFileIndexHigh == q.nFileIndexHigh && p.nFileIndexLow == q.nFileIndexLow;
}

bool may_write(const char* system_name)
{
    // Whether this user may write it is the system's to say: the file is
    // opened for writing, without a change to it, and closed again.
    const DWORD attributes = GetFileAttributesA(system_name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    HANDLE h = CreateFileA(system_name, GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

bool set_file_position(std::intptr_t handle, std::int64_t offset)
{
    LARGE_INTEGER to;
    to.QuadPart = offset;
    if (!SetFilePointerEx(handle_of(handle), to, nullptr, FILE_BEGIN)) {
        win::set_errno_from_last_error();
        return false;
    }
    return true;
}

bool is_regular_file(std::intptr_t handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(handle_of(handle)) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle_of(handle), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool is_terminal(std::intptr_t handle)
{
    DWORD mode;
    return GetConsoleMode(handle_of(handle), &mode) != 0;
}

std::intptr_t standard_handle(int which)
{
    const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE h = GetStdHandle(kinds[which]);
    // A process started without one has none. The null handle stands for
    // it: its reads and writes fail with EBADF, and since a standard handle
    // changes only when the program sets it, no file opened later takes its
    // place.
    if (h == INVALID_HANDLE_VALUE)
        h = nullptr;
    return reinterpret_cast<std::intptr_t>(h);
}

} // namespace con::os

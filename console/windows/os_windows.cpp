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

bool is_terminal(std::intptr_t handle)
{
    DWORD mode;
    return GetConsoleMode(handle_of(handle), &mode) != 0;
}

std::intptr_t standard_handle(int which)
{
    const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE h = GetStdHandle(kinds[which]);
    // A process started without one has none: nothing to read, and what is
    // written goes nowhere.
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return -1;
    return reinterpret_cast<std::intptr_t>(h);
}

bool to_system_path(const char* name, char* out, std::size_t out_size)
{
    std::size_t n = std::strlen(name);
    if (n >= out_size) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (std::size_t i = 0; i <= n; i++)
        out[i] = name[i] == '/' ? '\\' : name[i];
    return true;
}

const char* error_text(int error)
{
    if (error == 0)
        return "No error";
    return std::strerror(error);
}

} // namespace con::os

// The current directory on Windows: GetCurrentDirectoryA and
// SetCurrentDirectoryA. A path read back has its drive, and only a drive's
// root (as E:\ is) ends in a backslash.
#include "console/current_dir.h"

#include "console/windows/system_error.h"

#include <cerrno>
#include <windows.h>

namespace con {

bool read_current_dir(std::span<char> out)
{
    if (out.empty()) {
        errno = ERANGE;
        return false;
    }
    // The length without the NUL, or the size needed with it when out is
    // too small, or 0 on failure.
    const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(out.size()), out.data());
    if (n == 0) {
        win::set_errno_from_last_error();
        return false;
    }
    if (n >= out.size()) {
        out[0] = '\0';
        errno = ERANGE;
        return false;
    }
    return true;
}

bool change_dir(const char* name)
{
    if (!SetCurrentDirectoryA(name)) {
        win::set_errno_from_last_error();
        return false;
    }
    return true;
}

} // namespace con

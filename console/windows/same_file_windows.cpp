// The same volume serial number and file index.
#include "console/same_file.h"

#include "console/os.h"
#include "console/path_limits.h"

#include <windows.h>

namespace con {
namespace {

// The identity of the file or directory that name leads to.
bool identify(const char* name, BY_HANDLE_FILE_INFORMATION& info)
{
    char system[kPathMax + 1];
    if (!os::to_system_path(name, system, sizeof system))
        return false;
    // Only its attributes are read, so a file open elsewhere, or a
    // directory, still answers.
    HANDLE h = CreateFileA(system, FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

} // namespace

bool same_file(const char* a, const char* b)
{
    BY_HANDLE_FILE_INFORMATION x;
    BY_HANDLE_FILE_INFORMATION y;
    return identify(a, x) && identify(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

} // namespace con

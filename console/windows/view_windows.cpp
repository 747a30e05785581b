// Views of files on Windows: none. A file mapping cannot give the zeros and
// the error that a view cut short owes its reader without a handler for the
// access fault, so files here are read by ReadFile, as the stream does
// wherever a view cannot be had.
#include "console/os.h"

#include <cerrno>

namespace con::os {

const unsigned char* open_view(std::intptr_t, std::int64_t, std::size_t)
{
    errno = ENOSYS;
    return nullptr;
}

bool view_lost(const unsigned char*) { return false; }

bool close_view(const unsigned char*, std::size_t) { return true; }

} // namespace con::os

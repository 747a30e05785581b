// What the layer's two sides share in their dealings with the system: names
// in the system's own form, and the C runtime's message for an error number.
#include "console/current_dir.h"
#include "console/os.h"
#include "console/path.h"

#include <cerrno>
#include <cstring>

namespace con::os {

bool to_system_path(const char* name, char* out, std::size_t out_size)
{
    std::size_t n = std::strlen(name);
    if (n >= out_size) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (std::size_t i = 0; i <= n; i++)
        out[i] = is_separator(name[i]) ? kDirSeparator : name[i];
    return true;
}

const char* error_text(int error)
{
    if (error == 0)
        return "No error";
    return std::strerror(error);
}

} // namespace con::os

// The files that a wildcard matches, one joined path at a time: the loop
// that the programs which read every matched file share.
#pragma once

#include "console/find.h"
#include "console/path.h"

namespace con {

// Calls visit(path, entry) for each entry that pattern matches, in the
// search's order, with the path joined from the pattern's drive and
// directory (parts) and the entry's name. Directories are passed over
// without a word, and so are FIFOs, sockets and devices, whose read could
// wait or never end. False, with nothing visited, when nothing matches.
template <class Visit>
bool for_each_file(const char* pattern, const PathParts& parts, Visit&& visit)
{
    FindEntry entry;
    int handle = find_first(pattern, entry);
    if (handle < 0)
        return false;
    do {
        if (entry.attributes & (kAttrDirectory | kAttrDevice))
            continue;
        char path[kPathMax + kNameMax + 2];
        join_path(path, parts.drive, parts.dir, entry.name);
        visit(static_cast<const char*>(path), static_cast<const FindEntry&>(entry));
    } while (find_next(handle, entry) == 0);
    find_close(handle);
    return true;
}

} // namespace con

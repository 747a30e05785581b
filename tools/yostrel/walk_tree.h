// The walk of the tree below the current directory, and the listing of each
// directory's entries written on or after the reference date (or on it).
#pragma once

#include "console/find.h"
#include "console/local_time.h"
#include "console/path_limits.h"
#include "console/stream.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace yostrel {

struct Reference {
    int month;  // 1 to 12
    int day;    // 1 to 31, whatever the month
    int year;   // 1980 to 2099
    bool exact; // that day only, rather than that day and after
};

// Room for the entries of the directories on the way down. An entry takes
// its name's length and 11 bytes: 26 for a name of 15 characters.
inline constexpr std::size_t kHeldMax = 4 * 1024 * 1024;

// One output line: the time, the directory's path, a separator, the name
// and the line end.
inline constexpr std::size_t kTimeMax = 32; // "%4d.%02d.%02d.%02d.%02d.%02d " of any int values
inline constexpr std::size_t kLineMax = kTimeMax + con::kPathMax + 1 + con::kNameMax + 1;

// One walk, and everything it reuses from level to level. Each directory
// below the start is entered by name from the one above it, so its path is
// that one's path, a separator and the name: one buffer holds the paths of
// all levels, each level knowing its length. Each level reads its directory
// once into held, after the entries of the levels above it, and goes over
// them twice: for the subdirectories to walk, then for the entries to list.
struct Walk {
    con::Stream* out = nullptr;
    Reference reference = {};
    std::span<char> held;      // the caller's buffer, of kHeldMax bytes or fewer
    std::size_t held_used = 0; // by the levels on the way down
    char path[con::kPathMax + 1] = {};
    char here[con::kPathMax + 1] = {}; // the current directory as read back
    char line[kLineMax] = {};
    // The write time converted last, its local time and the time field of
    // its line: entries written together share their second.
    std::int64_t converted = -1;
    con::CalendarTime local = {};
    char stamp[kTimeMax] = {};
    std::size_t stamp_length = 0;
};

// "." or "..".
bool is_dot_entry(const char* name);
// A directory to walk: not "." or "..", and not a link to a directory.
bool is_subdirectory(const con::FindEntry& entry);
// Whether a local date passes the reference: on it or later, or with exact
// on it. The time of day plays no part.
bool date_passes(const Reference& reference, int month, int day, int year);

// Writes one line for each entry of the current directory, whose full path
// is walk.path, that was written on a date that passes, in the order of a
// search of it.
void list_directory(Walk& walk);

// Walks the current directory, whose path walk.path holds (length bytes),
// depth first: each subdirectory's tree is listed before the directory's own
// entries. Ends in the directory it started in, unless that has gone. A
// directory with more entries than held has room for is searched twice
// instead: once for the subdirectories, then for the listing.
void walk_tree(Walk& walk, std::size_t length);

} // namespace yostrel

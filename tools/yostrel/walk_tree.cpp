// walk_tree and list_directory: every directory is read once, by one search,
// into the walk's buffer, and gone over twice there: for the subdirectories
// to walk, then for the entries to list. The search gives the entries in
// byte order of their names, so the output of a tree is always the same.
#include "walk_tree.h"

#include "console/current_dir.h"
#include "console/digits.h"
#include "console/find.h"
#include "console/local_time.h"

#include <cstring>
#include <string_view>

namespace yostrel {
namespace {

constexpr const char* kEverything = "*.*";

// An entry as a level holds it: its write time, whether it is a
// subdirectory to walk, its name's length (a name has at most 255 bytes)
// and its name with the NUL, one after another.
constexpr std::size_t kTimeBytes = sizeof(std::int64_t);
constexpr std::size_t kKindAt = kTimeBytes;
constexpr std::size_t kLengthAt = kTimeBytes + 1;
constexpr std::size_t kHeadBytes = kTimeBytes + 2;
static_assert(con::kNameMax <= 255);

// Writes value as printf's "%*d" (pad ' ') or "%0*d" (pad '0') with this
// width would; gives the end.
char* put_number(char* p, int value, int width, char pad)
{
    char digits[22];
    const std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const int n = static_cast<int>(con::put_digits(digits, magnitude, 10, 1) - digits);
    int fill = width - n - (value < 0);
    if (pad == ' ')
        for (; fill > 0; fill--)
            *p++ = ' ';
    if (value < 0)
        *p++ = '-';
    for (; fill > 0; fill--)
        *p++ = '0';
    for (int i = 0; i < n; i++)
        *p++ = digits[i];
    return p;
}

// The time as "%4d.%02d.%02d.%02d.%02d.%02d ", written by hand: a tree can
// hold millions of entries, and a printf for each would cost more than
// reading its time. Gives the end.
char* put_time(char* p, const con::CalendarTime& t)
{
    p = put_number(p, t.year, 4, ' ');
    for (int part : {t.month, t.day, t.hour, t.minute, t.second}) {
        *p++ = '.';
        p = put_number(p, part, 2, '0');
    }
    *p++ = ' ';
    return p;
}

// Puts the separator and the name behind the first length bytes of path,
// no separator after the root's, which ends in one. Gives the new length,
// or 0 when the result would be longer than a path can be.
std::size_t extend(char* path, std::size_t length, const char* name)
{
    const std::size_t n = std::strlen(name);
    const bool separator = length == 0 || path[length - 1] != con::kDirSeparator;
    if (length + separator + n > con::kPathMax)
        return 0;
    if (separator)
        path[length++] = con::kDirSeparator;
    std::memcpy(path + length, name, n + 1);
    return length + n;
}

// Converts a write time to local time and writes its time field into
// walk.stamp, unless it is the time converted last; false when the time has
// no local time.
bool convert(Walk& walk, std::int64_t seconds)
{
    if (seconds == walk.converted && seconds != -1)
        return true;
    walk.converted = -1;
    if (!con::local_time(seconds, walk.local))
        return false;
    walk.converted = seconds;
    walk.stamp_length = static_cast<std::size_t>(put_time(walk.stamp, walk.local) - walk.stamp);
    return true;
}

// Writes the line of an entry other than "." and ".." when its date passes;
// dir is the current directory's path.
void list_entry(Walk& walk, std::string_view dir, std::int64_t write_time, std::string_view name)
{
    // An entry without a usable time has no date to compare; it is passed
    // over.
    if (!convert(walk, write_time))
        return;
    const con::CalendarTime& t = walk.local;
    if (!date_passes(walk.reference, t.month, t.day, t.year))
        return;
    const bool at_root = !dir.empty() && dir.back() == con::kDirSeparator;
    char* const line = walk.line;
    std::memcpy(line, walk.stamp, walk.stamp_length);
    std::size_t len = walk.stamp_length;
    std::memcpy(line + len, dir.data(), dir.size());
    len += dir.size();
    if (!at_root)
        line[len++] = con::kDirSeparator;
    std::memcpy(line + len, name.data(), name.size());
    len += name.size();
    line[len++] = '\n';
    walk.out->write(std::string_view(line, len));
}

// Walks the subdirectory name of the current directory, whose path is the
// first length bytes of walk.path, and comes back. False when there is no
// way back: this level's entries are then not listed, since it would list
// the wrong directory, and the level above goes back to its own path.
bool descend(Walk& walk, std::size_t length, const char* name)
{
    const std::size_t sub = extend(walk.path, length, name);
    bool back = true;
    if (sub != 0 && con::change_dir(name)) {
        walk_tree(walk, sub);
        walk.path[length] = '\0';
        back = con::change_dir(walk.path);
    }
    walk.path[length] = '\0';
    return back;
}

enum class Read { nothing, held, too_many };

// Reads the current directory's entries, but "." and "..", into held from
// held_used on, and moves held_used past them; with too_many the room
// ran out and held_used is as it was.
Read hold_directory(Walk& walk)
{
    con::FindEntry entry;
    const int handle = con::find_first(kEverything, entry);
    if (handle < 0)
        return Read::nothing;
    const std::size_t start = walk.held_used;
    Read read = Read::held;
    do {
        if (is_dot_entry(entry.name))
            continue;
        const std::size_t n = std::strlen(entry.name);
        if (walk.held.size() - walk.held_used < kHeadBytes + n + 1) {
            walk.held_used = start;
            read = Read::too_many;
            break;
        }
        char* at = walk.held.data() + walk.held_used;
        std::memcpy(at, &entry.write_time, kTimeBytes);
        at[kKindAt] = is_subdirectory(entry) ? 1 : 0;
        at[kLengthAt] = static_cast<char>(n);
        // Byte by byte: a name is short, and a block copy of a length
        // unknown here costs more to start than the copy itself.
        for (std::size_t i = 0; i <= n; i++)
            at[kHeadBytes + i] = entry.name[i];
        walk.held_used += kHeadBytes + n + 1;
    } while (con::find_next(handle, entry) == 0);
    con::find_close(handle);
    return read;
}

// Walks the subdirectories among the entries held from start to held_used,
// then lists the entries.
void walk_held(Walk& walk, std::size_t length, std::size_t start)
{
    const std::size_t end = walk.held_used;
    for (std::size_t at = start; at < end;) {
        const char* entry = walk.held.data() + at;
        at += kHeadBytes + static_cast<unsigned char>(entry[kLengthAt]) + 1;
        if (entry[kKindAt] != 0 && !descend(walk, length, entry + kHeadBytes))
            return;
    }
    const std::string_view dir(walk.path, length);
    for (std::size_t at = start; at < end;) {
        const char* entry = walk.held.data() + at;
        const std::size_t n = static_cast<unsigned char>(entry[kLengthAt]);
        at += kHeadBytes + n + 1;
        std::int64_t write_time;
        std::memcpy(&write_time, entry, kTimeBytes);
        list_entry(walk, dir, write_time, std::string_view(entry + kHeadBytes, n));
    }
}

// The same for a directory whose entries do not fit in the room left: one
// search for the subdirectories, held open while each is walked, then
// another to list the directory.
void search_twice(Walk& walk, std::size_t length)
{
    con::FindEntry entry;
    const int handle = con::find_first(kEverything, entry);
    if (handle < 0)
        return;
    do {
        if (is_subdirectory(entry) && !descend(walk, length, entry.name)) {
            con::find_close(handle);
            return;
        }
    } while (con::find_next(handle, entry) == 0);
    con::find_close(handle);
    list_directory(walk);
}

} // namespace

bool is_dot_entry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool is_subdirectory(const con::FindEntry& entry)
{
    // A link to a directory is listed but never walked: followed, it could
    // lead the walk round a loop or out of the tree.
    return (entry.attributes & con::kAttrDirectory) != 0 &&
           (entry.attributes & con::kAttrLink) == 0 && !is_dot_entry(entry.name);
}

bool date_passes(const Reference& reference, int month, int day, int year)
{
    if (reference.exact)
        return year == reference.year && month == reference.month && day == reference.day;
    if (year != reference.year)
        return year > reference.year;
    if (month != reference.month)
        return month > reference.month;
    return day >= reference.day;
}

void list_directory(Walk& walk)
{
    con::FindEntry entry;
    const int handle = con::find_first(kEverything, entry);
    if (handle < 0)
        return;
    const std::string_view dir(walk.path);
    do
        if (!is_dot_entry(entry.name))
            list_entry(walk, dir, entry.write_time, entry.name);
    while (con::find_next(handle, entry) == 0);
    con::find_close(handle);
}

void walk_tree(Walk& walk, std::size_t length)
{
    // The directory's path, read back, must be the one the walk expects:
    // one whose path is too long to read, or that was moved while the walk
    // was on its way down, has no path to list or to come back to.
    if (!con::read_current_dir(walk.here) || std::strcmp(walk.here, walk.path) != 0)
        return;
    const std::size_t start = walk.held_used;
    switch (hold_directory(walk)) {
    case Read::nothing: return;
    case Read::held:
        walk_held(walk, length, start);
        walk.held_used = start;
        return;
    case Read::too_many: search_twice(walk, length); return;
    }
}

} // namespace yostrel

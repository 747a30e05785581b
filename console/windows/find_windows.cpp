// The wildcard search on Windows: FindFirstFileA and FindNextFileA read the
// whole directory at find_first, with the system's own matching (letters in
// either case, "*.*" for every name); the entries are kept in one block per
// open search and handed out in ascending byte order of their names, as on
// POSIX, whatever order the file system gives them in.
#include "console/find.h"

#include "console/os.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <windows.h>

namespace con {
namespace {

// An entry as the search keeps it; its name lies in the search's names.
struct Kept {
    std::uint32_t attributes;
    std::uint32_t name_at;
    std::int64_t creation_time;
    std::int64_t access_time;
    std::int64_t write_time;
    std::int64_t size;
};

struct Search {
    std::size_t count;
    std::size_t next;
    Kept* entries;
    std::size_t entries_cap; // in entries
    char* names;
    std::size_t names_used;
    std::size_t names_cap;
};

constexpr std::size_t kMaxSearches = 4096;
std::array<Search*, kMaxSearches> searches{};

// A stamp counts 100 ns steps from 1601; 1970 is this many steps on.
constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::uint64_t kTicksTo1970 = 116444736000000000ULL;

// Seconds since 1970, UTC; -1 for no stamp (zero) and one before 1970.
std::int64_t seconds_of(const FILETIME& stamp)
{
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(stamp.dwHighDateTime) << 32 | stamp.dwLowDateTime;
    if (ticks < kTicksTo1970)
        return -1;
    return static_cast<std::int64_t>((ticks - kTicksTo1970) / kTicksPerSecond);
}

// The search's error number for the system's code: nothing found, no
// memory, or any other failure.
int find_error(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES: return ENOENT;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EINVAL;
    }
}

void free_search(Search* search)
{
    std::free(search->entries);
    std::free(search->names);
    std::free(search);
}

// Keeps one entry; false when memory runs out.
bool keep(Search& search, const WIN32_FIND_DATAA& data)
{
    const std::size_t n = std::strlen(data.cFileName) + 1;
    if (n > kNameMax + 1)
        return true; // no file system here has a longer name
    if (search.count == search.entries_cap) {
        std::size_t cap = search.entries_cap == 0 ? 64 : search.entries_cap * 2;
        void* p = std::realloc(search.entries, cap * sizeof(Kept));
        if (p == nullptr)
            return false;
        search.entries = static_cast<Kept*>(p);
        search.entries_cap = cap;
    }
    if (search.names_cap - search.names_used < n) {
        std::size_t cap = std::max(search.names_cap * 2, search.names_used + n + 4096);
        void* p = std::realloc(search.names, cap);
        if (p == nullptr)
            return false;
        search.names = static_cast<char*>(p);
        search.names_cap = cap;
    }
    std::memcpy(search.names + search.names_used, data.cFileName, n);
    // The value 128 alone marks a plain file.
    const DWORD attributes =
        data.dwFileAttributes == FILE_ATTRIBUTE_NORMAL ? 0 : data.dwFileAttributes;
    search.entries[search.count++] = {
        static_cast<std::uint32_t>(attributes),
        static_cast<std::uint32_t>(search.names_used),
        seconds_of(data.ftCreationTime),
        seconds_of(data.ftLastAccessTime),
        seconds_of(data.ftLastWriteTime),
        static_cast<std::int64_t>(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 |
                                  data.nFileSizeLow),
    };
    search.names_used += n;
    return true;
}

// Reads every entry the system matches to the pattern into a new search,
// sorted; nullptr with errno set when there is none or memory runs out.
Search* read_entries(const char* pattern)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
        errno = find_error(GetLastError());
        return nullptr;
    }
    Search* search = static_cast<Search*>(std::calloc(1, sizeof(Search)));
    bool ok = search != nullptr;
    do
        ok = ok && keep(*search, data);
    while (ok && FindNextFileA(h, &data));
    FindClose(h);
    if (!ok || search->count == 0) {
        if (search != nullptr)
            free_search(search);
        errno = ok ? ENOENT : ENOMEM;
        return nullptr;
    }
    const char* names = search->names;
    std::sort(search->entries, search->entries + search->count,
              [names](const Kept& a, const Kept& b) {
                  return std::strcmp(names + a.name_at, names + b.name_at) < 0;
              });
    return search;
}

void deliver(Search& search, FindEntry& entry)
{
    const Kept& kept = search.entries[search.next++];
    entry.attributes = kept.attributes;
    entry.creation_time = kept.creation_time;
    entry.access_time = kept.access_time;
    entry.write_time = kept.write_time;
    entry.size = kept.size;
    std::strcpy(entry.name, search.names + kept.name_at);
}

Search* open_search(int handle)
{
    if (handle < 1 || static_cast<std::size_t>(handle) > kMaxSearches)
        return nullptr;
    return searches[handle - 1];
}

} // namespace

int find_first(const char* pattern, FindEntry& entry)
{
    char system[kPathMax + 1];
    if (!os::to_system_path(pattern, system, sizeof system)) {
        errno = EINVAL;
        return -1;
    }
    Search* search = read_entries(system);
    if (search == nullptr)
        return -1;
    for (std::size_t i = 0; i < kMaxSearches; i++)
        if (searches[i] == nullptr) {
            searches[i] = search;
            deliver(*search, entry);
            return static_cast<int>(i) + 1;
        }
    free_search(search);
    errno = ENOMEM;
    return -1;
}

int find_next(int handle, FindEntry& entry)
{
    Search* search = open_search(handle);
    if (search == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (search->next == search->count) {
        errno = ENOENT;
        return -1;
    }
    deliver(*search, entry);
    return 0;
}

int find_close(int handle)
{
    Search* search = open_search(handle);
    if (search == nullptr) {
        errno = EINVAL;
        return -1;
    }
    searches[handle - 1] = nullptr;
    free_search(search);
    return 0;
}

} // namespace con

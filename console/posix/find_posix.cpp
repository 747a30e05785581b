// The wildcard search on POSIX: the directory is read once at find_first and
// its matching names kept, sorted, in one buffer per open search; an entry's
// status is read when it is delivered. A closed search's buffer is freed:
// nothing is kept from one search for the next.
#include "console/find.h"

#include "console/os.h"
#include "console/wildcard.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace con {
namespace {

// An entry's place in the order of names: the name's first eight bytes as
// one number, which decides most comparisons at once, its offset and its
// length.
struct Ordered {
    std::uint64_t key;
    std::uint32_t at;
    std::uint32_t length;
};

// One open search: its state, then the entries (a NUL-terminated name
// each), then the entries in the order of their names. All of it is one
// allocation.
struct Search {
    std::size_t count;
    std::size_t next;
    Ordered* order;
    char* entries;
    std::size_t dir_length;
    char dir[kPathMax + 2]; // "" for the current directory, else ends in "/"
};

constexpr std::size_t kMaxSearches = 4096;
std::array<Search*, kMaxSearches> searches{}; // the open searches, by handle - 1

std::int64_t seconds(const struct timespec& t)
{
    return t.tv_sec < 0 ? -1 : static_cast<std::int64_t>(t.tv_sec);
}

// The attributes of an entry of this mode at path; a link has its target's
// kind as well, and a link that leads nowhere only the link bit. size gets
// the size of a file, or of a link's target file.
std::uint32_t attributes_of(mode_t mode, const char* path, std::int64_t& size)
{
    std::uint32_t attributes = 0;
    if (S_ISLNK(mode)) {
        attributes = kAttrLink;
        struct stat target;
        mode = 0;
        if (::stat(path, &target) == 0) {
            mode = target.st_mode;
            size = static_cast<std::int64_t>(target.st_size);
        }
    }
    if (S_ISDIR(mode))
        attributes |= kAttrDirectory;
    else if (mode != 0 && !S_ISREG(mode))
        attributes |= kAttrDevice;
    if (!S_ISREG(mode))
        size = 0;
    return attributes;
}

// Fills entry for the name; false when the entry has gone since the
// directory was read.
bool fill_entry(const Search& search, const Ordered& at, FindEntry& entry)
{
    const char* name = search.entries + at.at;
    std::memcpy(entry.name, name, at.length + 1);
    // A name in the current directory is its own path.
    char joined[kPathMax + 2 + kNameMax + 1];
    const char* path = name;
    if (search.dir_length != 0) {
        std::memcpy(joined, search.dir, search.dir_length);
        std::memcpy(joined + search.dir_length, name, at.length + 1);
        path = joined;
    }
    entry.creation_time = entry.access_time = entry.write_time = -1;
    entry.size = 0;
    struct stat st;
    if (::lstat(path, &st) != 0) {
        // An entry that has gone is left out; one that cannot be looked at
        // (its path too long, say) is delivered as a file of unknown times,
        // so that the program that opens it tells why it cannot.
        entry.attributes = 0;
        return errno != ENOENT && errno != ENOTDIR;
    }
    entry.size = static_cast<std::int64_t>(st.st_size);
    entry.attributes = attributes_of(st.st_mode, path, entry.size);
    // The status of a file here has no time of creation.
    entry.access_time = seconds(st.st_atim);
    entry.write_time = seconds(st.st_mtim);
    return true;
}

// Delivers the next entry that still exists.
bool deliver(Search& search, FindEntry& entry)
{
    while (search.next < search.count)
        if (fill_entry(search, search.order[search.next++], entry))
            return true;
    return false;
}

// Puts the sorted offsets behind the entries; gives the search, or nullptr
// (the block freed) when memory runs out.
Search* finish(char* block, std::size_t used, std::size_t cap, std::size_t count)
{
    std::size_t order_at = (used + alignof(Ordered) - 1) & ~(alignof(Ordered) - 1);
    std::size_t total = order_at + count * sizeof(Ordered);
    if (total > cap) {
        char* grown = static_cast<char*>(std::realloc(block, total));
        if (grown == nullptr) {
            std::free(block);
            errno = ENOMEM;
            return nullptr;
        }
        block = grown;
    }
    Search* search = reinterpret_cast<Search*>(block);
    search->entries = block + sizeof(Search);
    search->order = reinterpret_cast<Ordered*>(block + order_at);
    search->count = count;
    search->next = 0;
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < count; i++) {
        const unsigned char* name = reinterpret_cast<const unsigned char*>(search->entries + at);
        std::uint64_t key = 0;
        std::size_t k = 0;
        for (; k < 8 && name[k] != 0; k++)
            key = key << 8 | name[k];
        if (k > 0)
            key <<= 8 * (8 - k);
        const auto length = static_cast<std::uint32_t>(std::strlen(search->entries + at));
        search->order[i] = {key, at, length};
        at += length + 1;
    }
    const char* entries = search->entries;
    std::sort(search->order, search->order + count, [entries](const Ordered& a, const Ordered& b) {
        if (a.key != b.key)
            return a.key < b.key;
        // The same first eight bytes: a name that ended in them is the same
        // name; else the rest decides.
        return (a.key & 0xff) != 0 && std::strcmp(entries + a.at + 8, entries + b.at + 8) < 0;
    });
    return search;
}

// Reads the directory and keeps the names that match, sorted. Gives the
// search, or nullptr with errno set.
Search* read_directory(const char* dir, const char* last)
{
    DIR* d = ::opendir(dir[0] != '\0' ? dir : ".");
    if (d == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    std::size_t cap = sizeof(Search) + 4096;
    std::size_t used = sizeof(Search);
    std::size_t count = 0;
    const bool every = matches_every_name(last);
    char* block = static_cast<char*>(std::malloc(cap));
    while (block != nullptr) {
        struct dirent* e = ::readdir(d);
        if (e == nullptr)
            break;
        std::size_t n = std::strlen(e->d_name) + 1;
        if (n > kNameMax + 1 || (!every && !wildcard_match(last, e->d_name)))
            continue;
        if (used + n > cap) {
            cap *= 2;
            char* grown = static_cast<char*>(std::realloc(block, cap));
            if (grown == nullptr) {
                std::free(block);
                block = nullptr;
                break;
            }
            block = grown;
        }
        std::memcpy(block + used, e->d_name, n);
        used += n;
        count++;
    }
    ::closedir(d);
    if (block == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    if (count == 0) {
        std::free(block);
        errno = ENOENT;
        return nullptr;
    }
    return finish(block, used, cap, count);
}

// A search for one name, without wildcards: no directory is read.
Search* single_name(const char* last)
{
    std::size_t n = std::strlen(last) + 1;
    std::size_t cap = sizeof(Search) + n;
    char* block = static_cast<char*>(std::malloc(cap));
    if (block == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(block + sizeof(Search), last, n);
    return finish(block, cap, cap, 1);
}

int store(Search* search)
{
    for (std::size_t i = 0; i < kMaxSearches; i++)
        if (searches[i] == nullptr) {
            searches[i] = search;
            return static_cast<int>(i) + 1;
        }
    std::free(search);
    errno = ENOMEM;
    return -1;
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
    char* slash = std::strrchr(system, '/');
    const char* last = slash != nullptr ? slash + 1 : system;
    if (last[0] == '\0' || std::strlen(last) > kNameMax) {
        errno = last[0] == '\0' ? ENOENT : EINVAL;
        return -1;
    }
    char dir[kPathMax + 2];
    std::size_t dlen = slash != nullptr ? static_cast<std::size_t>(slash + 1 - system) : 0;
    std::memcpy(dir, system, dlen);
    dir[dlen] = '\0';

    Search* search = has_wildcards(last) ? read_directory(dir, last) : single_name(last);
    if (search == nullptr)
        return -1;
    std::memcpy(search->dir, dir, dlen + 1);
    search->dir_length = dlen;
    if (!deliver(*search, entry)) {
        std::free(search);
        errno = ENOENT;
        return -1;
    }
    return store(search);
}

int find_next(int handle, FindEntry& entry)
{
    Search* search = open_search(handle);
    if (search == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (!deliver(*search, entry)) {
        errno = ENOENT;
        return -1;
    }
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
    std::free(search);
    return 0;
}

} // namespace con

// Views of files through the system's page mapping, and the guard that turns
// a page of a view that can no longer be read into zeros instead of a fatal
// bus error.
#include "console/os.h"

#include <cerrno>
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace con::os {
namespace {

// The open views, for the bus-error handler. A stream holds one view at a
// time and a program has few streams, so a few places are enough; with none
// free, a file is read instead.
struct OpenView {
    std::uintptr_t begin;
    std::uintptr_t end;
    volatile std::sig_atomic_t lost;
};
constexpr int kViews = 8;
OpenView open_views[kViews];

bool guard_set = false;
std::uintptr_t page_mask = 0;
struct sigaction before_guard {}; // the action the guard stands in front of

// A page of a view that can no longer be read (the file was cut short, or
// the disk failed) raises SIGBUS when touched. The rest of that view, from
// the page on, is replaced by zero pages and marked lost, and the access is
// taken again. Any other bus error goes to the action that was there before
// the guard.
void on_bus_error(int sig, siginfo_t* info, void*)
{
    auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code > 0) {
        for (OpenView& v : open_views) {
            if (v.begin <= at && at < v.end) {
                std::uintptr_t page = at & page_mask;
                void* zeros = ::mmap(reinterpret_cast<void*>(page), v.end - page, PROT_READ,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
                if (zeros != MAP_FAILED) {
                    v.lost = 1;
                    return;
                }
                break;
            }
        }
    }
    // The fault is taken again under the old action; a signal sent by a
    // process is sent again.
    ::sigaction(sig, &before_guard, nullptr);
    if (info->si_code <= 0)
        ::raise(sig);
}

bool set_guard()
{
    if (guard_set)
        return true;
    struct sigaction act {};
    act.sa_sigaction = on_bus_error;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    page_mask = ~(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)) - 1);
    if (::sigaction(SIGBUS, &act, &before_guard) != 0)
        return false;
    guard_set = true;
    return true;
}

} // namespace

const unsigned char* open_view(std::intptr_t handle, std::int64_t offset, std::size_t size)
{
    OpenView* place = nullptr;
    for (OpenView& v : open_views)
        if (v.begin == 0) {
            place = &v;
            break;
        }
    if (place == nullptr) {
        errno = EMFILE;
        return nullptr;
    }
    if (!set_guard())
        return nullptr;
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE; // the pages read in at once, not one fault at a time
#endif
    void* p = ::mmap(nullptr, size, PROT_READ, flags, static_cast<int>(handle),
                     static_cast<off_t>(offset));
    if (p == MAP_FAILED)
        return nullptr;
    place->lost = 0;
    place->end = reinterpret_cast<std::uintptr_t>(p) + size;
    place->begin = reinterpret_cast<std::uintptr_t>(p);
    return static_cast<const unsigned char*>(p);
}

bool view_lost(const unsigned char* view)
{
    for (const OpenView& v : open_views)
        if (v.begin == reinterpret_cast<std::uintptr_t>(view))
            return v.lost != 0;
    return false;
}

bool close_view(const unsigned char* view, std::size_t size)
{
    bool lost = false;
    for (OpenView& v : open_views)
        if (v.begin == reinterpret_cast<std::uintptr_t>(view)) {
            lost = v.lost != 0;
            v.begin = v.end = 0;
        }
    ::munmap(const_cast<unsigned char*>(view), size);
    if (lost)
        errno = EIO;
    return !lost;
}

} // namespace con::os

// The small interface to the operating system that the portable parts of the
// layer are written over. One implementation per platform (posix/); tools do
// not include this header.
//
// Errors cross this interface, and every header of the layer, as errno
// values (ENOENT, EACCES, ...) on every platform. A system with error codes
// of its own maps them as its C runtime does: file or path not found to
// ENOENT, access denied to EACCES, too many open files to EMFILE, disk full
// to ENOSPC, a name too long to ENAMETOOLONG, and so on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con::os {

enum class Access : unsigned char { read, write };

// Handles are the platform's file handles carried as integers; -1 is none.
// Names are in the platform's own form (see to_system_path).
std::intptr_t open_file(const char* system_name, Access access);
// Bytes read, 0 at the end, -1 on failure (errno set).
long read_file(std::intptr_t handle, void* buffer, std::size_t size);
// Bytes written (at least 1), or -1 on failure (errno set).
long write_file(std::intptr_t handle, const void* buffer, std::size_t size);
int close_file(std::intptr_t handle);
std::int64_t file_length(std::intptr_t handle);
// Where the next read of a file starts; -1 where the handle has no position
// (a pipe, a terminal).
std::int64_t file_position(std::intptr_t handle);
// True when both handles are open on one regular file.
bool same_regular_file(std::intptr_t a, std::intptr_t b);
// True when the name exists, is no directory, and this user may open it for
// writing (a FIFO or a device counts).
bool may_write(const char* system_name);
bool is_terminal(std::intptr_t handle);
// 0 input, 1 output, 2 error. A standard stream that was closed when the
// program started stays closed: its reads and writes fail with EBADF, and
// no file the program opens takes its place.
std::intptr_t standard_handle(int which);

// Copies name into out with the platform's separator; false (errno set to
// ENAMETOOLONG) when it is longer than kPathMax.
bool to_system_path(const char* name, char* out, std::size_t out_size);

// The C runtime's message (strerror's) for an errno value; "No error" for 0.
const char* error_text(int error);

} // namespace con::os

// Whether a run would read the file it writes, and its refusal.
#pragma once

namespace con {

// True when both names exist and are the same file (the same device and
// inode, through links and other names alike).
bool same_file(const char* a, const char* b);

// The report of a file passed over or a run refused because reading it
// would mean reading what the run writes: "name: Input and output are the
// same file" on standard error.
void report_same_file(const char* name);

// True when name exists, is no directory, and this user could open it for
// writing: a file that writing would replace, a FIFO or a device. A write-only
// file counts, a file the user may not write does not.
bool may_overwrite(const char* name);

} // namespace con

// The error numbers of the C runtime for the system's error codes, so that
// errors cross the layer's interface as errno values on every platform.
#pragma once

namespace con::win {

// The errno value the C runtime gives for a system error code.
int errno_of(unsigned long code);

// Sets errno from GetLastError.
void set_errno_from_last_error();

} // namespace con::win

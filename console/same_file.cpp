// The refusal to read what a run writes, and the test before a replacement.
#include "console/same_file.h"

#include "console/os.h"
#include "console/path_limits.h"
#include "console/report.h"

namespace con {

void report_same_file(const char* name)
{
    report_message(name, "Input and output are the same file");
}

bool may_overwrite(const char* name)
{
    char system_name[kPathMax + 1];
    return os::to_system_path(name, system_name, sizeof system_name) && os::may_write(system_name);
}

} // namespace con

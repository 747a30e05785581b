// prendle: splits a bundle text file into the files that its form-feed
// lines name. Writes nothing on standard output; error reports go to
// standard error. Ends with status 0, or 1 when the bundle could not be read
// to its end or a write to a file failed.
#include "split_bundle.h"

#include "console/report.h"
#include "console/stream.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1; // a read of the bundle or a write to a file failed

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        // Nothing has failed yet: the report reads "No error".
        con::report_error("", 0);
        return con::end_run(kDone);
    }
    con::Stream bundle;
    if (!con::open_stream(bundle, argv[1], "r")) {
        con::report_error(argv[1]);
        return con::end_run(kDone);
    }
    bool written = prendle::split_bundle(bundle, argv[1]);
    // A failed read is no end of the bundle: the sections after it are lost.
    const int read_error = bundle.error();
    bundle.close();
    if (read_error != 0)
        con::report_error(argv[1], read_error);
    return con::end_run(written && read_error == 0 ? kDone : kFailed);
}

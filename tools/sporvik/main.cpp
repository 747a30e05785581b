// sporvik: searches every file that matches a wildcard for a string, a to z
// in either case and every other byte exactly, and lists each hit's offset.
#include "scan_file.h"

#include "console/ascii.h"
#include "console/each_file.h"
#include "console/path.h"
#include "console/report.h"
#include "console/stream.h"

#include <cstring>

namespace {

// Exit statuses: kFound only when some file held a hit; kNotFound for the usage screen, every
// input error, no matching file and no hits.
constexpr int kFound = 0;
constexpr int kNotFound = 1;

void too_short(con::Stream& out, const char* pattern)
{
    out.print("File spec   = %s\n", pattern);
    out.write("Search spec = \n");
    out.write("The search string is too short.\n");
}

} // namespace

int main(int argc, char** argv)
{
    con::Stream& out = con::std_out();
    out.write("SPORVIK - Binary File String Search\n");
    if (argc < 2) {
        out.write("Usage is : \"SPORVIK [\"Search String\"] [FileName(s)]\"\n");
        out.write("Purpose  : Upper Case Binary File String Match Search\n\n");
        return con::end_run(kNotFound);
    }
    // With only a search string given, every file in the current directory is searched.
    const char* pattern = argc > 2 ? argv[2] : "*.*";
    con::PathParts parts;
    if (!con::split_path(pattern, parts)) {
        out.write("The file pattern is too long.\n");
        return con::end_run(kNotFound);
    }
    char search[sporvik::kSearchMax + 1];
    std::size_t length = std::strlen(argv[1]);
    // The limit keeps the copy below, which takes length + 1 bytes including the NUL, within
    // search.
    if (length > sporvik::kSearchMax) {
        out.write("The search string is too long.\n");
        return con::end_run(kNotFound);
    }
    std::memcpy(search, argv[1], length + 1);
    // One pair of enclosing double quotes that the command line left on.
    if (length > 0 && search[0] == '"' && search[length - 1] == '"') {
        // A quoted "ab" has length 4, which becomes 2, and the shift leaves ab; a lone quote has
        // length 1, which becomes 0 and is then rejected as too short.
        length = length == 1 ? 0 : length - 2;
        std::memmove(search, search + 1, length);
        search[length] = '\0';
    }
    if (length == 0) {
        too_short(out, pattern);
        return con::end_run(kNotFound);
    }
    out.print("File spec   = %s\n", pattern);
    out.print("Search spec = %s\n", search);

    unsigned char folded[sporvik::kSearchMax + 1];
    // The NUL is folded too, so folded ends like search; scan_file folds the file's bytes the same
    // way, so only a to z match in either case.
    con::ascii_upper_block(reinterpret_cast<const unsigned char*>(search), folded, length + 1);
    std::int64_t total = 0;
    bool matched =
        con::for_each_file(pattern, parts, [&](const char* path, const con::FindEntry& entry) {
            // entry.size lets scan_file pass over a file shorter than the pattern without reading
            // it.
            total += sporvik::scan_file(path, search, folded, static_cast<int>(length), entry.size);
        });
    if (!matched) {
        out.print("%s : File not found... exiting.\n", pattern);
        return con::end_run(kNotFound);
    }
    // A zero total means no file held a hit, even when files matched the pattern.
    if (total == 0) {
        out.write("No files contain the searchspec...\n");
        return con::end_run(kNotFound);
    }
    return con::end_run(kFound);
}

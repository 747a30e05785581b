// The wildcard matcher and the path split over the fuzz bytes. The matcher
// must agree with a plain table of which pattern prefix matches which name
// prefix; the split must give parts that join back into the path, each of
// the shape its rule says, and refuse exactly the paths past the limits.
//
// Bytes: a pattern, a name and a path, each ended by a NUL.
#include "console/path.h"
#include "console/wildcard.h"

#include "fuzz_support.h"

#include <string>
#include <vector>

namespace {

// Longer patterns and names add nothing but time to the table.
constexpr std::size_t kLongest = 512;

bool match_plainly(std::string_view p, std::string_view n)
{
    // at[j] tells whether the pattern so far matches the first j bytes.
    std::vector<char> at(n.size() + 1, 0);
    at[0] = 1;
    for (char c : p) {
        std::vector<char> next(n.size() + 1, 0);
        for (std::size_t j = 0; j <= n.size(); j++) {
            if (c == '*')
                next[j] = at[j] || (j > 0 && next[j - 1]);
            else if (j > 0)
                next[j] = at[j - 1] && (c == '?' || c == n[j - 1]);
        }
        at = next;
    }
    return at[n.size()];
}

bool wildcard_plainly(std::string_view p, std::string_view n)
{
    if (match_plainly(p, n))
        return true;
    return p.size() >= 2 && p.substr(p.size() - 2) == ".*" &&
           match_plainly(p.substr(0, p.size() - 2), n);
}

void check_split(const std::string& path)
{
    con::PathParts parts;
    bool ok = con::split_path(path.c_str(), parts);
    std::size_t run = 0, longest = 0;
    for (char c : path) {
        run = con::is_separator(c) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    bool fits = path.size() <= con::kPathMax && longest <= con::kNameMax;
    fuzz::require(ok == fits, "split_path refuses a path that fits, or takes one that does not");
    if (!ok)
        return;
    std::string_view dir = parts.dir, base = parts.base, ext = parts.ext;
    fuzz::require(std::string(parts.drive) + parts.dir + parts.base + parts.ext == path,
                  "the parts do not make the path");
    fuzz::require(con::kDriveLetters || parts.drive[0] == '\0', "a drive where there are none");
    fuzz::require(dir.empty() || con::is_separator(dir.back()), "a directory without its end");
    std::string name = std::string(base) + std::string(ext);
    fuzz::require(name.find_first_of("/\\") == std::string::npos, "a separator in the name");
    fuzz::require(ext.empty() || (ext[0] == '.' && ext.find('.', 1) == std::string::npos),
                  "an extension that is not from the last dot");
    fuzz::require(!ext.empty() || base.find('.') == std::string::npos,
                  "a dot in the base name without an extension");
    char joined[con::kPathMax + 1];
    fuzz::require(con::join_path(joined, parts.drive, parts.dir, name.c_str()) && joined == path,
                  "join_path does not give the path back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes b(data, size);
    std::string pattern = b.text();
    std::string name = b.text();
    std::string path = b.text();
    if (pattern.size() <= kLongest && name.size() <= kLongest)
        fuzz::require(con::wildcard_match(pattern.c_str(), name.c_str()) ==
                          wildcard_plainly(pattern, name),
                      "wildcard_match differs from the plain table");
    if (con::matches_every_name(pattern.c_str()))
        fuzz::require(con::wildcard_match(pattern.c_str(), name.c_str()),
                      "a pattern said to match every name leaves one out");
    check_split(path);
    return 0;
}

// What every test shares, on every platform: fresh temporary directories
// and the byte-exact comparison with its hex dump.
#include "runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Shows bytes on one line for a failure message: a backslash doubled, CR, LF and tab as \r, \n and
// \t, printable ASCII as it is, and every other byte as \x and two hex digits, so NUL reads "\x00"
// and 0xe9 reads "\xe9".
std::string escaped(std::string_view s)
{
    std::string r;
    char buf[8];
    for (unsigned char c : s) {
        if (c == '\\')
            r += "\\\\";
        else if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\t')
            r += "\\t";
        else if (c >= 32 && c < 127)
            r += static_cast<char>(c);
        else {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            r += buf;
        }
    }
    return r;
}

// Two hex digits per byte, a space between them and a newline after every sixteenth byte (indexes
// 15, 31, ...); only the first 512 bytes are shown, and "..." marks that more followed.
std::string hexdump(std::string_view s)
{
    std::string r;
    char buf[8];
    for (std::size_t i = 0; i < s.size() && i < 512; i++) {
        std::snprintf(buf, sizeof buf, "%02x%s", static_cast<unsigned char>(s[i]),
                      (i % 16 == 15) ? "\n" : " ");
        r += buf;
    }
    if (s.size() > 512)
        r += "...";
    return r;
}

} // namespace

TempDir::TempDir(std::string_view parent)
{
    std::error_code ec;
    const fs::path base = !parent.empty()     ? fs::path(parent)
                          : kBuiltForWindows ? fs::temp_directory_path(ec)
                                             : fs::path("/tmp");
    std::random_device seed;
    std::mt19937_64 rng(seed());
    // Names carry 48 random bits as twelve hex digits; create_directory returns false when the
    // name is taken, so a collision just draws again, up to 100 times.
    for (int attempt = 0; attempt < 100 && path_.empty(); attempt++) {
        char name[32];
        std::snprintf(name, sizeof name, "e2e.%012llx",
                      static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
        const fs::path p = base / name;
        if (fs::create_directory(p, ec))
            path_ = p.string();
    }
    // The failure is recorded without ending the test; path_ stays empty, so the destructor then
    // does nothing.
    if (path_.empty())
        ADD_FAILURE() << "cannot make a temporary directory in " << base.string();
    else
        fs::permissions(path_, fs::perms::owner_all, ec);
}

TempDir::~TempDir()
{
    if (path_.empty())
        return;
    // Undo any permission a test took away, so that all of it can go.
    std::error_code ec;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    // Each directory gets its rights back before increment descends into it, so a directory a test
    // locked can still be walked; links are not changed, so nothing outside the tree is touched.
    for (auto it = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), open, ec);
    // The root is not an entry of the walk, so it is opened up separately before removal.
    fs::permissions(path_, open, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::write(std::string_view name, std::string_view bytes) const
{
    std::ofstream f(*this / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write reflects both a failed open and a short write.
    if (!f)
        ADD_FAILURE() << "cannot write " << name;
}

std::string TempDir::read(std::string_view name) const
{
    std::ifstream f(*this / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool TempDir::exists(std::string_view name) const
{
    std::error_code ec;
    // symlink_status does not follow links, so a link that leads nowhere still counts as existing.
    return fs::symlink_status(*this / name, ec).type() != fs::file_type::not_found;
}

void TempDir::mkdir(std::string_view name) const
{
    std::error_code ec;
    fs::create_directories(*this / name, ec);
}

::testing::AssertionResult bytes_equal(const char* actual_expr, const char* expected_expr,
                                       std::string_view actual, std::string_view expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // at becomes the first differing index, or the shorter length when one side is a prefix of the
    // other: "ab" against "abc" gives 2.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        at++;
    // The escaped text stops at 2000 bytes per side, but the sizes shown are the full ones.
    return ::testing::AssertionFailure()
           << actual_expr << " differs from " << expected_expr << " at byte " << at << "\n"
           << "  actual   (" << actual.size() << "): \"" << escaped(actual.substr(0, 2000)) << "\"\n"
           << "  expected (" << expected.size() << "): \"" << escaped(expected.substr(0, 2000))
           << "\"\n"
           << "  actual hex:\n" << hexdump(actual) << "\n  expected hex:\n" << hexdump(expected);
}

} // namespace e2e

// The wildcard search on Windows: the system's own matching (letters in
// either case, "*.*" for every name), the attribute rule, 64-bit sizes,
// times as seconds since 1970 in UTC, and names in byte order whatever
// order the file system gives them in.
#include "console/find.h"

#include "runner.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using e2e::TempDir;
namespace fs = std::filesystem;

struct Seen {
    std::string name;
    std::uint32_t attributes;
    std::int64_t size;
    std::int64_t write_time;
};

std::vector<Seen> find_all(const std::string& pattern)
{
    std::vector<Seen> r;
    con::FindEntry e;
    int h = con::find_first(pattern.c_str(), e);
    if (h < 0)
        return r;
    EXPECT_GT(h, 0);
    do
        r.push_back({e.name, e.attributes, e.size, e.write_time});
    while (con::find_next(h, e) == 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(con::find_close(h), 0);
    EXPECT_EQ(con::find_close(h), -1);
    return r;
}

std::string names(const std::vector<Seen>& seen)
{
    std::string r;
    for (const Seen& s : seen)
        r += (r.empty() ? "" : " ") + s.name;
    return r;
}

void set_write_time(const std::string& path, std::int64_t seconds)
{
    using namespace std::chrono;
    fs::last_write_time(path, file_clock::from_sys(sys_seconds{} + seconds * 1s));
}

class Find : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made in an order no file system sorts them in.
        dir.write("b.txt", "bb");
        dir.write("noext", "12345");
        dir.write("a.txt", "a");
        dir.write("C.TXT", "");
        dir.mkdir("sub");
        dir.write("sub/x.txt", "x");
    }
    TempDir dir;
};

TEST_F(Find, SystemMatchingInByteOrder)
{
    struct Row {
        const char* pattern;
        const char* names;
    } rows[] = {
        {"*.*", ". .. C.TXT a.txt b.txt noext sub"},
        {"*", ". .. C.TXT a.txt b.txt noext sub"},
        {"*.txt", "C.TXT a.txt b.txt"}, // letters in either case
        {"*.TXT", "C.TXT a.txt b.txt"},
        {"?.txt", "C.TXT a.txt b.txt"},
        {"A.TXT", "a.txt"}, // a name without wildcards: the entry's own name
        {"SUB", "sub"},
        {"sub/*.txt", "x.txt"},
        {"sub\\*.*", ". .. x.txt"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(names(find_all(dir / r.pattern)), r.names) << r.pattern;
}

// Names alike in their first bytes, shorter and longer ones, and upper case
// before lower case, as the bytes go.
TEST(FindOrder, ByteOrderOfNames)
{
    TempDir dir;
    for (const char* name : {"prefix12b", "zeta", "prefix12", "prefix1", "prefix12a", "prefix12aa",
                             "Zulu", "_under"})
        dir.write(name, "");
    EXPECT_EQ(names(find_all(dir / "*")),
              ". .. Zulu _under prefix1 prefix12 prefix12a prefix12aa prefix12b zeta");
}

TEST_F(Find, AttributesSizesAndTimes)
{
    fs::resize_file(dir / "noext", 0x140000005LL); // past 4 GiB
    set_write_time(dir / "a.txt", 954201600);      // 2000-03-28 00:00:00
    set_write_time(dir / "b.txt", 4102444799LL);   // 2099-12-31 23:59:59, past 32 bits
    std::vector<Seen> seen = find_all(dir / "*.*");
    ASSERT_EQ(seen.size(), 7u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name);
        const bool directory = s.name == "." || s.name == ".." || s.name == "sub";
        EXPECT_EQ((s.attributes & con::kAttrDirectory) != 0, directory);
        // 128 alone, the system's mark for a plain file, is given as 0.
        EXPECT_NE(s.attributes, 128u);
    }
    EXPECT_EQ(seen[3].name, "a.txt");
    EXPECT_EQ(seen[3].size, 1);
    EXPECT_EQ(seen[3].write_time, 954201600);
    EXPECT_EQ(seen[4].write_time, 4102444799LL);
    EXPECT_EQ(seen[5].name, "noext");
    EXPECT_EQ(seen[5].size, 0x140000005LL);
}

TEST_F(Find, ErrorNumbers)
{
    struct Row {
        std::string pattern;
        int error;
    } rows[] = {
        {dir / "*.none", ENOENT},  {dir / "missing", ENOENT}, {dir / "nodir/*.*", ENOENT},
        {dir / "sub/", ENOENT},    {"", ENOENT},
        {std::string(con::kPathMax + 1, 'a'), EINVAL},
    };
    con::FindEntry e;
    for (const Row& r : rows) {
        errno = 0;
        EXPECT_EQ(con::find_first(r.pattern.c_str(), e), -1) << r.pattern;
        EXPECT_EQ(errno, r.error) << r.pattern;
    }
    EXPECT_EQ(con::find_next(12345, e), -1);
    EXPECT_EQ(con::find_close(0), -1);
}

TEST_F(Find, ManyOpenAtOnce)
{
    // One search per level of a deep walk: each holds no directory open.
    std::vector<int> handles;
    con::FindEntry e;
    for (int i = 0; i < 1500; i++) {
        int h = con::find_first((dir / "*.txt").c_str(), e);
        ASSERT_GT(h, 0);
        handles.push_back(h);
    }
    for (int h : handles)
        EXPECT_EQ(con::find_close(h), 0);
}

} // namespace

// The layer's pieces under yostrel on Windows: the current directory with
// its drive letter, local time by the C runtime's zone rules for each date,
// the path at a drive's root, and the walk ending where it began.
#include "tools/yostrel/walk_tree.h"

#include "console/current_dir.h"
#include "console/local_time.h"

#include "runner.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using e2e::TempDir;
namespace fs = std::filesystem;

// The zone of every test here, in the form the C runtime reads: five hours
// behind UTC, with summer time by its rules for the year. The runtime
// reads it once, before the first conversion.
const bool kZoneSet = putenv(const_cast<char*>("TZ=EST5EDT")) == 0;

// Enters a directory for the length of a test and comes back after it.
class InDirectory {
public:
    explicit InDirectory(const std::string& path) : back_(fs::current_path())
    {
        fs::current_path(path);
    }
    ~InDirectory() { fs::current_path(back_); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    fs::path back_;
};

void set_write_time(const std::string& path, std::int64_t seconds)
{
    using namespace std::chrono;
    fs::last_write_time(path, file_clock::from_sys(sys_seconds{} + seconds * 1s));
}

TEST(CurrentDir, ReadWithinTheLimit)
{
    TempDir dir;
    InDirectory in(dir.path());
    const std::string path = fs::current_path().string();
    ASSERT_EQ(path[1], ':');
    std::vector<char> buf(path.size() + 1);
    ASSERT_TRUE(con::read_current_dir(buf));
    EXPECT_EQ(std::string(buf.data()), path);
    // One byte short of the path and its NUL.
    std::vector<char> small(path.size());
    errno = 0;
    EXPECT_FALSE(con::read_current_dir(small));
    EXPECT_EQ(errno, ERANGE);
    EXPECT_FALSE(con::read_current_dir({}));
}

TEST(CurrentDir, ChangeByNameAndByFullPath)
{
    TempDir dir;
    dir.mkdir("a/b");
    dir.write("file", "");
    InDirectory in(dir.path());
    const std::string path = fs::current_path().string();
    std::array<char, con::kPathMax + 1> buf;
    // Both separators separate here.
    for (const char* name : {"a\\b", "a/b"}) {
        ASSERT_TRUE(con::change_dir(name)) << name;
        ASSERT_TRUE(con::read_current_dir(buf));
        EXPECT_EQ(std::string(buf.data()), path + "\\a\\b");
        ASSERT_TRUE(con::change_dir(path.c_str()));
    }
    errno = 0;
    EXPECT_FALSE(con::change_dir("missing"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(con::change_dir("file"));
    // A drive's root alone ends in its separator, and is 3 characters long.
    const std::string root = path.substr(0, 3);
    ASSERT_TRUE(con::change_dir(root.c_str()));
    ASSERT_TRUE(con::read_current_dir(buf));
    EXPECT_EQ(std::string(buf.data()), root);
    EXPECT_EQ(root[2], '\\');
}

// Summer time by the rules of each date's own year, whatever the date is
// today: a conversion by the offset in force now would be an hour off in
// one half of the year.
TEST(LocalTime, ZoneRulesOfEachDate)
{
    ASSERT_TRUE(kZoneSet);
    struct Row {
        std::int64_t seconds;
        con::CalendarTime want;
    } rows[] = {
        {947937600, {2000, 1, 15, 7, 0, 0}},    // 2000-01-15 12:00 UTC, winter
        {962452800, {2000, 7, 1, 8, 0, 0}},     // 2000-07-01 12:00 UTC, summer
        {954658799, {2000, 4, 2, 1, 59, 59}},   // the last second before 02:00
        {954658800, {2000, 4, 2, 3, 0, 0}},     // the clocks go forward
        {972799199, {2000, 10, 29, 1, 59, 59}}, // the last second of summer time
        {972799200, {2000, 10, 29, 1, 0, 0}},   // the clocks go back
        {1268550000, {2010, 3, 14, 3, 0, 0}},   // the later rules: March's second Sunday
        {4102444799LL, {2099, 12, 31, 18, 59, 59}},
    };
    for (const Row& r : rows) {
        con::CalendarTime t{};
        ASSERT_TRUE(con::local_time(r.seconds, t)) << r.seconds;
        EXPECT_EQ(t.year, r.want.year) << r.seconds;
        EXPECT_EQ(t.month, r.want.month) << r.seconds;
        EXPECT_EQ(t.day, r.want.day) << r.seconds;
        EXPECT_EQ(t.hour, r.want.hour) << r.seconds;
        EXPECT_EQ(t.minute, r.want.minute) << r.seconds;
        EXPECT_EQ(t.second, r.want.second) << r.seconds;
    }
    con::CalendarTime t{};
    EXPECT_FALSE(con::local_time(-1, t)); // no time
    EXPECT_FALSE(con::local_time(INT64_MAX, t));
}

std::string listing(const std::string& path, const yostrel::Reference& reference)
{
    TempDir out_dir;
    con::Stream out;
    EXPECT_TRUE(con::open_stream(out, (out_dir / "out").c_str(), "wb"));
    yostrel::list_directory(out, path.c_str(), reference);
    EXPECT_EQ(out.close(), 0);
    return out_dir.read("out");
}

// A drive's root already ends in its separator, so none is added there.
TEST(ListDirectory, PathAtTheRootAndBelow)
{
    ASSERT_TRUE(kZoneSet);
    TempDir dir;
    dir.write("f", "");
    set_write_time(dir / "f", 955209600); // 2000-04-08 16:00:00 UTC, 12:00 local
    InDirectory in(dir.path());
    const yostrel::Reference reference{4, 8, 2000, false};
    EXPECT_BYTES(listing("E:\\", reference), "2000.04.08.12.00.00 E:\\f\n");
    EXPECT_BYTES(listing("E:\\WORK", reference), "2000.04.08.12.00.00 E:\\WORK\\f\n");
}

TEST(WalkTree, EndsWhereItBegan)
{
    TempDir dir;
    dir.mkdir("a/b/c");
    dir.mkdir("d");
    InDirectory in(dir.path());
    TempDir out_dir;
    con::Stream out;
    ASSERT_TRUE(con::open_stream(out, (out_dir / "out").c_str(), "wb"));
    static yostrel::Walk walk;
    walk.out = &out;
    walk.reference = {1, 1, 1980, false};
    ASSERT_TRUE(con::read_current_dir(walk.path));
    const std::string start = walk.path;
    yostrel::walk_tree(walk, start.size());
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(fs::current_path().string(), start);
    EXPECT_EQ(std::string(walk.path), start);
    const std::string text = out_dir.read("out");
    EXPECT_NE(text.find(start + "\\a\\b\\c\n"), std::string::npos) << text;
    EXPECT_NE(text.find(start + "\\d\n"), std::string::npos) << text;
}

} // namespace

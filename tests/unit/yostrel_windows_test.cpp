// The layer's pieces under yostrel on Windows: the current directory with
// its drive letter, local time by the C runtime's zone rules for each date,
// the path at a drive's root, the walk ending where it began, and a
// directory too big for the walk's buffer.
#include "tools/yostrel/walk_tree.h"

#include "console/current_dir.h"
#include "console/local_time.h"

#include "runner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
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
    auto walk = std::make_unique<yostrel::Walk>();
    walk->out = &out;
    walk->reference = reference;
    std::strcpy(walk->path, path.c_str());
    yostrel::list_directory(*walk);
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

// Walks the current directory with room for held bytes of entries; gives
// the output. The walk must end where it began, holding nothing.
std::string walk_here(std::size_t held)
{
    TempDir out_dir;
    con::Stream out;
    EXPECT_TRUE(con::open_stream(out, (out_dir / "out").c_str(), "wb"));
    auto walk = std::make_unique<yostrel::Walk>();
    std::vector<char> buffer(held);
    walk->out = &out;
    walk->reference = {1, 1, 1980, false};
    walk->held = buffer;
    EXPECT_TRUE(con::read_current_dir(walk->path));
    const std::string start = walk->path;
    yostrel::walk_tree(*walk, start.size());
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(fs::current_path().string(), start);
    EXPECT_EQ(std::string(walk->path), start);
    EXPECT_EQ(walk->held_used, 0u);
    return out_dir.read("out");
}

TEST(WalkTree, EndsWhereItBegan)
{
    TempDir dir;
    dir.mkdir("a/b/c");
    dir.mkdir("d");
    InDirectory in(dir.path());
    const std::string start = fs::current_path().string();
    const std::string text = walk_here(yostrel::kHeldMax);
    EXPECT_NE(text.find(start + "\\a\\b\\c\n"), std::string::npos) << text;
    EXPECT_NE(text.find(start + "\\d\n"), std::string::npos) << text;
}

// A directory whose entries do not fit in the room left is searched twice
// instead of held; the output is the same for any room.
TEST(WalkTree, SameOutputWhateverTheRoom)
{
    ASSERT_TRUE(kZoneSet);
    TempDir dir;
    dir.mkdir("a/b/c");
    dir.mkdir("a/e");
    dir.mkdir("d");
    for (const char* name : {"f1", "a/f2", "a/b/f3", "a/b/c/f4", "a/b/c/f5", "d/f6", "zz"})
        dir.write(name, "");
    set_write_time(dir / "a/b/f3", 955209600);
    InDirectory in(dir.path());
    const std::string whole = walk_here(yostrel::kHeldMax);
    const std::string start = fs::current_path().string();
    EXPECT_NE(whole.find("2000.04.08.12.00.00 " + start + "\\a\\b\\f3\n"), std::string::npos);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 12);
    for (std::size_t held = 0; held <= 200 && !HasFailure(); held++)
        EXPECT_BYTES(walk_here(held), whole) << "room for " << held << " bytes";
}

} // namespace

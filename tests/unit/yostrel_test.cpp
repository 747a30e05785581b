// The layer's pieces under yostrel (current directory, local time) and what
// of the walk cannot be reached end to end: the path at the root, the walk
// ending where it began, and a directory too big for the walk's buffer.
#include "tools/yostrel/walk_tree.h"

#include "console/current_dir.h"
#include "console/find.h"

#include "runner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using e2e::TempDir;

// The walks below convert their times in this process, which reads the zone
// once, at its first conversion: UTC is set before any test runs.
class InUtc : public ::testing::Environment {
public:
    void SetUp() override { setenv("TZ", "UTC", 1); }
};
::testing::Environment* const in_utc = ::testing::AddGlobalTestEnvironment(new InUtc);

std::string real(const std::string& path)
{
    char buf[PATH_MAX];
    EXPECT_NE(realpath(path.c_str(), buf), nullptr);
    return buf;
}

// Enters a directory for the length of a test and comes back after it.
class InDirectory {
public:
    explicit InDirectory(const std::string& path)
    {
        EXPECT_NE(getcwd(back_, sizeof back_), nullptr);
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~InDirectory() { EXPECT_EQ(chdir(back_), 0); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    char back_[PATH_MAX];
};

TEST(CurrentDir, ReadWithinTheLimit)
{
    TempDir dir;
    const std::string path = real(dir.path());
    InDirectory in(dir.path());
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
    dir.mkdir("a\\b");
    dir.write("file", "");
    const std::string path = real(dir.path());
    InDirectory in(dir.path());
    std::array<char, PATH_MAX> buf;
    // A backslash is part of a name here, not a separator.
    ASSERT_TRUE(con::change_dir("a\\b"));
    ASSERT_TRUE(con::read_current_dir(buf));
    EXPECT_EQ(std::string(buf.data()), path + "/a\\b");
    ASSERT_TRUE(con::change_dir(path.c_str()));
    ASSERT_TRUE(con::change_dir("a/b"));
    ASSERT_TRUE(con::read_current_dir(buf));
    EXPECT_EQ(std::string(buf.data()), path + "/a/b");
    ASSERT_TRUE(con::change_dir(path.c_str()));
    errno = 0;
    EXPECT_FALSE(con::change_dir("missing"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(con::change_dir("file"));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(con::change_dir(""));
    ASSERT_TRUE(con::change_dir("/"));
    ASSERT_TRUE(con::read_current_dir(buf));
    EXPECT_EQ(std::string(buf.data()), "/"); // the root alone ends in its separator
}

// The layer reads the zone once a process, at its first conversion, as a
// program does: each zone's cases are converted by a process of its own,
// started with that zone in TZ. A case whose zone did not take effect would
// show another hour, or another day.
TEST(LocalTime, SecondsToCalendarInEachZone)
{
    struct Row {
        const char* zone;     // under /usr/share/zoneinfo
        const char* fallback; // the same rules, for the years here, as a POSIX TZ string
        std::vector<std::pair<const char*, const char*>> cases; // seconds, local time
    } rows[] = {
        {"UTC",
         "UTC0",
         {{"0", "1970-01-01 00:00:00"},
          {"955152000", "2000-04-08 00:00:00"},
          {"951868799", "2000-02-29 23:59:59"},
          {"2147483648", "2038-01-19 03:14:08"}, // past the 32-bit range
          {"4102444799", "2099-12-31 23:59:59"},
          {"-1", "none"},                  // no time
          {"9223372036854775807", "none"}}}, // a year past any int
        {"Europe/Berlin",
         "CET-1CEST,M3.5.0,M10.5.0/3",
         {{"947894400", "2000-01-15 01:00:00"},
          {"955152000", "2000-04-08 02:00:00"},
          {"951868799", "2000-03-01 00:59:59"}, // the next day, and month
          {"954032399", "2000-03-26 01:59:59"}, // the last second of winter time
          {"954032400", "2000-03-26 03:00:00"},
          {"972781199", "2000-10-29 02:59:59"}, // the last second of summer time
          {"972781200", "2000-10-29 02:00:00"}}},
        {"America/New_York",
         "EST5EDT,M4.1.0,M10.5.0",
         {{"0", "1969-12-31 19:00:00"},
          {"947894400", "2000-01-14 19:00:00"},
          {"955152000", "2000-04-07 20:00:00"}}},
        {"Asia/Kolkata",
         "IST-5:30",
         {{"951868799", "2000-03-01 05:29:59"}, {"2147483648", "2038-01-19 08:44:08"}}},
        {"Australia/Sydney",
         "AEST-10AEDT,M10.1.0,M4.1.0/3",
         {{"1579046400", "2020-01-15 11:00:00"}, {"1594771200", "2020-07-15 10:00:00"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        std::string zone = row.zone;
        if (access(("/usr/share/zoneinfo/" + zone).c_str(), R_OK) != 0)
            zone = row.fallback;
        e2e::Options o;
        o.env = {"TZ=" + zone};
        std::string expected;
        for (const auto& [seconds, local] : row.cases) {
            o.args.push_back(seconds);
            expected += std::string(local) + "\n";
        }
        e2e::Result r = e2e::run("local_time_probe", o);
        EXPECT_BYTES(r.out, expected);
        EXPECT_BYTES(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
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

// The root's path already ends in its separator, so none is added there.
TEST(ListDirectory, PathAtTheRootAndBelow)
{
    TempDir dir;
    dir.write("f", "");
    struct timeval tv[2] = {{955195200, 0}, {955195200, 0}}; // 2000-04-08 12:00:00
    ASSERT_EQ(utimes((dir / "f").c_str(), tv), 0);
    InDirectory in(dir.path());
    const yostrel::Reference reference{4, 8, 2000, false};
    EXPECT_BYTES(listing("/", reference), "2000.04.08.12.00.00 /f\n");
    EXPECT_BYTES(listing("/work/dir", reference), "2000.04.08.12.00.00 /work/dir/f\n");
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
    char here[PATH_MAX];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::string(here), start);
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
    const std::string start = real(dir.path());
    const std::string text = walk_here(yostrel::kHeldMax);
    EXPECT_NE(text.find(start + "/a/b/c\n"), std::string::npos);
    EXPECT_NE(text.find(start + "/d\n"), std::string::npos);
}

// A directory whose entries do not fit in the room left is searched twice
// instead of held; the output is the same for any room, from none, where
// every directory is searched twice, to enough for all, with every mix of
// held levels and searched ones between.
TEST(WalkTree, SameOutputWhateverTheRoom)
{
    TempDir dir;
    dir.mkdir("a/b/c");
    dir.mkdir("a/e");
    dir.mkdir("d");
    for (const char* name : {"f1", "a/f2", "a/b/f3", "a/b/c/f4", "a/b/c/f5", "d/f6", "zz"})
        dir.write(name, "");
    struct timeval tv[2] = {{955195200, 0}, {955195200, 0}};
    ASSERT_EQ(utimes((dir / "a/b/f3").c_str(), tv), 0);
    InDirectory in(dir.path());
    const std::string whole = walk_here(yostrel::kHeldMax);
    const std::string start = real(dir.path());
    EXPECT_NE(whole.find("2000.04.08.12.00.00 " + start + "/a/b/f3\n"), std::string::npos);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 12);
    for (std::size_t held = 0; held <= 200 && !HasFailure(); held++)
        EXPECT_BYTES(walk_here(held), whole) << "room for " << held << " bytes";
}

} // namespace

// The console layer's portable parts, fed bytes in memory or small files.
#include "console/bytes.h"
#include "console/decimal.h"
#include "console/key_decode.h"
#include "console/path.h"
#include "console/report.h"
#include "console/stream.h"
#include "console/wildcard.h"

#include "runner.h"
#include "tests/plain/text_mode.h"

#include <cerrno>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using e2e::TempDir;

std::string decode(const std::string& bytes, bool& held, bool& stop)
{
    std::string buf(con::kTextGap, '#');
    buf += bytes;
    auto* block = reinterpret_cast<unsigned char*>(buf.data()) + con::kTextGap;
    std::span<unsigned char> got = con::decode_text(block, bytes.size(), held, stop);
    return std::string(reinterpret_cast<const char*>(got.data()), got.size());
}

TEST(TextMode, DecodeBlock)
{
    struct Row {
        const char* in;
        const char* out;
        bool held;
        bool stop;
    } rows[] = {
        {"A\r\nB\rC", "A\nB\rC", false, false},
        {"A\x1a" "B", "A", false, true},
        {"\r\r\n\r", "\r\n", true, false},  // the last CR waits for its next byte
        {"a\r\x1a\r\n", "a\r", false, true}, // a CR before Ctrl-Z is lone
        {"\r\n\r\n", "\n\n", false, false},
        {"", "", false, false},
        {"no cr", "no cr", false, false},
    };
    for (const Row& r : rows) {
        bool held = true, stop = false;
        EXPECT_BYTES(decode(r.in, held, stop), r.out) << r.in;
        EXPECT_EQ(held, r.held) << r.in;
        EXPECT_EQ(stop, r.stop) << r.in;
    }
}

// Text made of the bytes that matter in every position of a 16-byte step:
// runs of CR and LF, CR at a step's end, Ctrl-Z now and then.
std::string random_text(std::mt19937& rng, std::size_t n, bool with_ctrl_z)
{
    static const char kBytes[] = "ab\r\n\r\n \r";
    std::string s;
    for (std::size_t i = 0; i < n; i++)
        s += kBytes[rng() % (sizeof kBytes - 1)];
    if (with_ctrl_z && n > 0 && rng() % 4 == 0)
        s[rng() % n] = 26;
    return s;
}

TEST(TextMode, DecodeMatchesThePlainRule)
{
    std::mt19937 rng(1);
    for (int round = 0; round < 3000; round++) {
        std::string in = random_text(rng, rng() % 200, true);
        bool held = false, stop = false, plain_held, plain_stop;
        std::string want = plain::decode_plainly(in, plain_held, plain_stop);
        EXPECT_BYTES(decode(in, held, stop), want);
        EXPECT_EQ(held, plain_held);
        EXPECT_EQ(stop, plain_stop);
    }
}

TEST(TextMode, EncodeMatchesThePlainRule)
{
    TempDir dir;
    std::mt19937 rng(2);
    for (int round = 0; round < 20; round++) {
        std::string want;
        {
            con::Stream s;
            ASSERT_TRUE(con::open_stream(s, (dir / "t").c_str(), "w"));
            // Pieces of every size, so that steps meet the end of the input
            // and of the buffer at every offset.
            std::size_t total = 0;
            while (total < 3 * con::kStreamBuffer / 2) {
                std::string piece = random_text(rng, rng() % 100, false);
                s.write(piece);
                total += piece.size();
                for (char c : piece)
                    want += c == '\n' ? std::string("\r\n") : std::string(1, c);
            }
            ASSERT_EQ(s.close(), 0);
        }
        EXPECT_BYTES(dir.read("t"), want);
    }
}

std::string read_all(const std::string& path, const char* mode)
{
    con::Stream s;
    EXPECT_TRUE(con::open_stream(s, path.c_str(), mode));
    std::string r;
    for (int c; (c = s.get()) != con::kEof;)
        r += static_cast<char>(c);
    return r;
}

// A CR LF pair split by the end of the stream's buffer still reads as LF,
// and a lone CR there stays a CR.
TEST(TextMode, ReadAcrossBufferBoundary)
{
    TempDir dir;
    std::string fill(con::kStreamBuffer - 1, 'x');
    dir.write("pair", fill + "\r\nB");
    dir.write("lone", fill + "\rB");
    dir.write("last", fill + "\r");
    EXPECT_BYTES(read_all(dir / "pair", "r"), fill + "\nB");
    EXPECT_BYTES(read_all(dir / "lone", "r"), fill + "\rB");
    EXPECT_BYTES(read_all(dir / "last", "r"), fill + "\r");
    EXPECT_BYTES(read_all(dir / "pair", "rb"), fill + "\r\nB");
}

// A file longer than a view is read through several; a CR LF pair split by
// the end of a view, or of a block taken from it, still reads as LF, and a
// lone CR there stays. Both modes, by bytes and by blocks.
TEST(TextMode, ViewedFileMatchesThePlainRule)
{
    TempDir dir;
    std::mt19937 rng(3);
    std::string bytes = random_text(rng, 2 * con::kStreamView + 5000, false);
    const std::size_t block = con::kStreamBuffer - con::kTextGap;
    bytes.replace(con::kStreamView - 1, 2, "\r\n");
    bytes.replace(block - 1, 2, "\r\n");
    bytes.replace(2 * block - 1, 2, "\rx");
    bytes.replace(2 * con::kStreamView - 1, 2, "\rx");
    dir.write("f", bytes);
    const std::string text = plain::read_text(bytes);
    EXPECT_BYTES(read_all(dir / "f", "r"), text);
    EXPECT_BYTES(read_all(dir / "f", "rb"), bytes);
    con::Stream s;
    ASSERT_TRUE(con::open_stream(s, (dir / "f").c_str(), "r"));
    std::string by_blocks;
    for (std::span<const unsigned char> b; !(b = s.peek()).empty(); s.skip(b.size())) {
        EXPECT_LE(b.size(), con::kStreamBuffer);
        by_blocks.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    EXPECT_BYTES(by_blocks, text);
    // Ctrl-Z in the second view ends the text there.
    bytes[con::kStreamView + 7] = 26;
    dir.write("z", bytes);
    EXPECT_BYTES(read_all(dir / "z", "r"), plain::read_text(bytes));
}

// A file cut short by someone else while it is read: the bytes that are gone
// read as zeros to the end of the block at most, the input ends as after a
// failed read, and the program goes on.
TEST(Stream, ViewedFileCutShort)
{
#if defined(_WIN32)
    GTEST_SKIP() << "files are read, not viewed, on Windows: one cut short just ends sooner";
#endif
    TempDir dir;
    dir.write("f", std::string(3 * con::kStreamView, 'a'));
    con::Stream s;
    ASSERT_TRUE(con::open_stream(s, (dir / "f").c_str(), "rb"));
    std::span<const unsigned char> b = s.peek();
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(::truncate((dir / "f").c_str(), 100000), 0);
    std::size_t kept = 0;
    std::size_t zeros = 0;
    std::size_t total = 0;
    for (; !b.empty(); s.skip(b.size()), b = s.peek()) {
        for (unsigned char c : b) {
            kept += c == 'a';
            zeros += c == 0;
        }
        total += b.size();
    }
    EXPECT_EQ(kept, 100000u);
    EXPECT_EQ(kept + zeros, total);
    EXPECT_LE(total, 2 * con::kStreamBuffer);
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(s.error(), EIO);
    EXPECT_EQ(s.close(), 0); // a read failure does not fail the close
}

TEST(TextMode, ReadStopsAtCtrlZ)
{
    TempDir dir;
    dir.write("f", "A\r\nB\rC\x1a" "D\r\n");
    EXPECT_BYTES(read_all(dir / "f", "r"), "A\nB\rC");
    EXPECT_BYTES(read_all(dir / "f", "rb"), "A\r\nB\rC\x1a" "D\r\n");
}

TEST(TextMode, WriteAcrossBufferBoundary)
{
    TempDir dir;
    std::string fill(con::kStreamBuffer - 1, 'x');
    {
        con::Stream s;
        ASSERT_TRUE(con::open_stream(s, (dir / "t").c_str(), "w"));
        s.write(fill);
        s.put('\n'); // needs two bytes where one is left
        s.write("a\nb\r");
        s.print("%d\n", 42);
        EXPECT_EQ(s.close(), 0);
    }
    EXPECT_BYTES(dir.read("t"), fill + "\r\na\r\nb\r42\r\n");
    {
        con::Stream s;
        ASSERT_TRUE(con::open_stream(s, (dir / "b").c_str(), "wb"));
        s.write("a\nb\n");
    } // closed on the way out
    EXPECT_BYTES(dir.read("b"), "a\nb\n");
}

TEST(Stream, BlocksAndLines)
{
    TempDir dir;
    dir.write("f", "one\r\ntwo\r\nthree-long-line");
    con::Stream s;
    ASSERT_TRUE(con::open_stream(s, (dir / "f").c_str(), "r"));
    EXPECT_EQ(s.length(), 25);
    char line[8];
    EXPECT_EQ(s.read_line(line), 4u);
    EXPECT_STREQ(line, "one\n");
    unsigned char two[3];
    EXPECT_EQ(s.read(two), 3u);
    EXPECT_EQ(s.get(), '\n');
    EXPECT_EQ(s.read_line(line), 7u); // cut at the buffer's size
    EXPECT_STREQ(line, "three-l");
    EXPECT_EQ(s.read_line(line), 7u);
    EXPECT_EQ(s.read_line(line), 1u);
    EXPECT_EQ(s.read_line(line), 0u);
    EXPECT_EQ(s.get(), con::kEof);
}

TEST(Stream, OpenFailures)
{
    TempDir dir;
    dir.mkdir("d");
    dir.write("f", "x");
    con::Stream s;
    // Windows refuses a directory as a file with access denied.
    const int dir_error = e2e::kBuiltForWindows ? EACCES : EISDIR;
    struct Row {
        std::string name;
        const char* mode;
        int error;
    } rows[] = {
        {dir / "missing", "r", ENOENT},
        {dir / "d", "r", dir_error},
        {dir / "d", "rb", dir_error},
        {dir / "d", "w", dir_error},
        {dir / "no/such/dir", "w", ENOENT},
        {"", "r", ENOENT},
        {std::string(con::kPathMax + 1, 'a'), "r", ENAMETOOLONG},
    };
    for (const Row& r : rows) {
        errno = 0;
        EXPECT_FALSE(con::open_stream(s, r.name.c_str(), r.mode)) << r.name;
        EXPECT_EQ(errno, r.error) << r.name;
        EXPECT_FALSE(s.is_open());
    }
    // Both separators work in a name.
    dir.write("d/in", "y");
    EXPECT_BYTES(read_all(dir.path() + "\\d\\in", "rb"), "y");
}

TEST(Stream, FailedWriteIsKept)
{
    con::Stream s;
    // Under Wine the name reaches the host's device; Windows has none.
    const bool opened = con::open_stream(s, "/dev/full", "wb");
    if (!opened && e2e::kBuiltForWindows)
        GTEST_SKIP() << "no device that is always full here";
    ASSERT_TRUE(opened);
    s.write("some bytes");
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(s.error(), ENOSPC);
    EXPECT_EQ(s.close(), -1);
    EXPECT_EQ(errno, ENOSPC);
}

TEST(Path, Split)
{
    // Only Windows has drive letters; elsewhere "c:" is part of a name.
    const bool drives = e2e::kBuiltForWindows;
    struct Row {
        const char* path;
        const char* drive;
        const char* dir;
        const char* base;
        const char* ext;
    } rows[] = {
        {"a\\b\\*.txt", "", "a\\b\\", "*", ".txt"},
        {"a/b/c", "", "a/b/", "c", ""},
        {"*.*", "", "", "*", ".*"},
        {"dir.x/name", "", "dir.x/", "name", ""},
        {"archive.tar.gz", "", "", "archive.tar", ".gz"},
        {"/", "", "/", "", ""},
        {".hidden", "", "", "", ".hidden"},
        {"c:x.txt", drives ? "c:" : "", "", drives ? "x" : "c:x", ".txt"},
        {"E:\\work\\a.b", drives ? "E:" : "", drives ? "\\work\\" : "E:\\work\\", "a", ".b"},
        {"", "", "", "", ""},
    };
    for (const Row& r : rows) {
        con::PathParts p;
        ASSERT_TRUE(con::split_path(r.path, p)) << r.path;
        EXPECT_STREQ(p.drive, r.drive) << r.path;
        EXPECT_STREQ(p.dir, r.dir) << r.path;
        EXPECT_STREQ(p.base, r.base) << r.path;
        EXPECT_STREQ(p.ext, r.ext) << r.path;
    }
    con::PathParts p;
    EXPECT_FALSE(con::split_path(std::string(con::kPathMax + 1, 'a').c_str(), p));
    EXPECT_TRUE(con::split_path((std::string(con::kNameMax, 'a') + "/").c_str(), p));
    std::string longest;
    while (longest.size() < con::kPathMax)
        longest += longest.size() + 1 < con::kPathMax ? "a/" : "a";
    EXPECT_TRUE(con::split_path(longest.c_str(), p));
    EXPECT_FALSE(con::split_path((std::string(con::kNameMax + 1, 'a') + "/b").c_str(), p));
    EXPECT_FALSE(con::split_path(("d\\" + std::string(con::kNameMax + 1, 'a')).c_str(), p));
}

TEST(Path, Join)
{
    char out[16];
    EXPECT_TRUE(con::join_path(out, "", "a\\b\\", "x.txt"));
    EXPECT_STREQ(out, "a\\b\\x.txt");
    EXPECT_TRUE(con::join_path(out, "", "", "name"));
    EXPECT_STREQ(out, "name");
    EXPECT_TRUE(con::join_path(out, "", "12345678", "1234567")); // 15 fit
    EXPECT_FALSE(con::join_path(out, "", "12345678", "12345678"));
    EXPECT_STREQ(out, "");
}

TEST(Wildcard, Match)
{
    struct Row {
        const char* pattern;
        const char* name;
        bool match;
    } rows[] = {
        {"*.*", "a.txt", true},  {"*.*", "noext", true},   {"*.*", ".", true},
        {"*.*", "..", true},     {"*", "", true},          {"*.txt", "a.txt", true},
        {"*.txt", "a.TXT", false}, {"*.txt", "a.txt.bak", false}, {"a?c", "abc", true},
        {"a?c", "ac", false},    {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},
        {"*aab", "aaaab", true}, {"x.*", "x", true},       {"x.*", "xy", false},
        {"name", "name", true},  {"name", "Name", false},  {"??", "ab", true},
        {"??", "abc", false},    {"*.", "a.", true},       {"*.", "a", false},
        {".*", ".profile", true}, {"[a]", "[a]", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(con::wildcard_match(r.pattern, r.name), r.match)
            << r.pattern << " ~ " << r.name;
}

TEST(Wildcard, MatchesEveryName)
{
    for (const char* every : {"*", "*.*", "**", "**.*"})
        EXPECT_TRUE(con::matches_every_name(every)) << every;
    // Each of these leaves some name out.
    for (const char* some : {"", ".*", "*.", "*.txt", "?", "*?", "*.**", "*.*.*", "x*"})
        EXPECT_FALSE(con::matches_every_name(some)) << some;
}

std::span<const unsigned char> bytes_of(const std::string& s)
{
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// The offset of a found place, or -1 for none.
std::ptrdiff_t offset(const unsigned char* found, const std::string& in)
{
    return found == nullptr ? -1 : found - reinterpret_cast<const unsigned char*>(in.data());
}

// Both searches against a plain loop, over texts of few letters so that
// near misses, overlaps and places at either end are common.
TEST(Bytes, MatchThePlainLoop)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 5000; round++) {
        std::string hay, needle;
        for (std::size_t n = rng() % 80; n > 0; n--)
            hay += "ab "[rng() % 3];
        for (std::size_t n = 1 + rng() % 4; n > 0; n--)
            needle += "ab "[rng() % 3];
        std::ptrdiff_t first = -1;
        for (std::size_t i = 0; first < 0 && i + needle.size() <= hay.size(); i++)
            if (hay.compare(i, needle.size(), needle) == 0)
                first = static_cast<std::ptrdiff_t>(i);
        EXPECT_EQ(offset(con::find_bytes(bytes_of(hay), bytes_of(needle)), hay), first)
            << "'" << needle << "' in '" << hay << "'";
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(hay.rfind(needle[0]));
        EXPECT_EQ(offset(con::find_last_byte(bytes_of(hay), needle[0]), hay),
                  last == static_cast<std::ptrdiff_t>(std::string::npos) ? -1 : last)
            << "'" << needle[0] << "' in '" << hay << "'";
    }
    const std::string text = "abc";
    EXPECT_EQ(offset(con::find_bytes(bytes_of(text), {}), text), 0);
    EXPECT_EQ(con::find_bytes({}, bytes_of(text)), nullptr);
    EXPECT_EQ(con::find_bytes(bytes_of("ab"), bytes_of(text)), nullptr);
    EXPECT_EQ(con::find_last_byte({}, 'a'), nullptr);
}

// The copy of the 7-bit bytes against a plain loop, for every length across
// a few wide steps, and nothing written past the room it was given.
TEST(Bytes, SevenBitCopyMatchesThePlainLoop)
{
    std::mt19937 rng(4);
    for (std::size_t n = 0; n < 300; n++) {
        std::string in;
        for (std::size_t i = 0; i < n; i++)
            in += static_cast<char>(rng() % 4 == 0 ? 128 + rng() % 128 : rng() % 128);
        std::string want;
        for (char c : in)
            if (static_cast<unsigned char>(c) < 128)
                want += c;
        std::string out(n + 1, '#');
        std::size_t got =
            con::copy_seven_bit(reinterpret_cast<unsigned char*>(out.data()), bytes_of(in));
        EXPECT_BYTES(out.substr(0, got), want) << n;
        EXPECT_EQ(out[n], '#') << n;
    }
}

TEST(Decimal, LeadingDigits)
{
    struct Row {
        const char* text;
        std::int64_t value;
    } rows[] = {
        {"72", 72},   {"  +12x", 12}, {"-5", -5},       {"04", 4},   {"4x", 4},
        {"x", 0},     {"", 0},        {"\t\n 7", 7},    {"+", 0},    {"- 3", 0},
        {"12.5", 12}, {"2048", 2048}, {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const Row& r : rows)
        EXPECT_EQ(con::read_decimal(r.text), r.value) << r.text;
}

std::string decode_keys(std::string bytes, bool complete)
{
    std::string r;
    std::span<const unsigned char> left{reinterpret_cast<const unsigned char*>(bytes.data()),
                                        bytes.size()};
    bool inside = false;
    while (!left.empty()) {
        con::KeyCodes key;
        std::size_t used = con::decode_key(left, complete, key, inside);
        if (used == 0)
            return r + "|more";
        for (int i = 0; i < key.count; i++)
            r += (r.empty() ? "" : ",") + std::to_string(key.code[i]);
        if (key.count == 0)
            r += r.empty() ? "-" : ",-";
        left = left.subspan(used);
    }
    return r;
}

TEST(Keys, Decode)
{
    struct Row {
        std::string bytes;
        bool complete;
        const char* codes;
    } rows[] = {
        {"y", false, "121"},
        {std::string("\0", 1), false, "0,3"}, // Ctrl-@: never a lone lead code
        {"\r", false, "13"},
        {"\x1b[A", false, "224,72"},     {"\x1b[B", false, "224,80"},
        {"\x1b[C", false, "224,77"},     {"\x1b[D", false, "224,75"},
        {"\x1b[H", false, "224,71"},     {"\x1b[1~", false, "224,71"},
        {"\x1b[F", false, "224,79"},     {"\x1b[4~", false, "224,79"},
        {"\x1b[2~", false, "224,82"},    {"\x1b[3~", false, "224,83"},
        {"\x1b[5~", false, "224,73"},    {"\x1b[6~", false, "224,81"},
        {"\x1bOP", false, "0,59"},       {"\x1bOS", false, "0,62"},
        {"\x1b[11~", false, "0,59"},     {"\x1b[14~", false, "0,62"},
        {"\x1b[15~", false, "0,63"},     {"\x1b[17~", false, "0,64"},
        {"\x1b[21~", false, "0,68"},     {"\x1b[23~", false, "224,133"},
        {"\x1b[24~", false, "224,134"},
        {"\x1b", false, "|more"},        {"\x1b", true, "27"},
        {"\x1b[", false, "|more"},       {"\x1b[1", true, "-"},
        {"\x1b[1;5A", false, "-"},       // a modified key: none of ours
        {"\x1b[99~x", false, "-,120"},   // unknown, taken whole
        {"\x1bx", false, "27,120"},      {"\x1b\x1b[A", false, "27,224,72"},
        {"\x1b[1\x01", false, "-,1"},    // broken off by a control byte
        {"\x1b[11111111111111111111~x", false, "-,-,120"}, // long: all of it taken
        {"\x1b[1111111111111111111111111111111111111\x01", false, "-,-,1"},
        {"a\x1bOPb", false, "97,0,59,98"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(decode_keys(r.bytes, r.complete), r.codes) << "row " << (&r - rows);
}

} // namespace

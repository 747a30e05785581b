// Bad input for all thirteen programs, end to end: one table of situations
// (a missing file, a directory, a FIFO, a file that cannot be read or whose
// read fails, standard output full or closed, standard input closed, long
// arguments, odd names, every byte value, a file past 4 GiB, a low limit of
// open files) and, for each, every program's run written out as bytes. Each
// run is made in a fresh directory and must give its standard output,
// standard error (so no sanitizer report) and status within the time limit,
// and leave every file as it was but those it is to make. yostrel reads no
// file: it runs where the situation can stand in the tree it walks.
#include "runner.h"

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using e2e::Options;
using e2e::TempDir;

// A small text that is also a bundle: a name line, then a line with a tab
// and the word key, at offset 11.
const std::string kInput = "\fmade\nAb\tc key\n";
const std::string kMade = "Ab\tc key\r\n"; // what prendle makes of it
const std::string kNotRead = "NOT READ\n"; // standard input where a named file is read

// The bytes a to b, both included.
std::string bytes(int a, int b)
{
    std::string r;
    for (int c = a; c <= b; c++)
        r += static_cast<char>(c);
    return r;
}

// Every byte value once, Ctrl-Z last, so that text-mode readers see the others.
const std::string kAll = bytes(0, 25) + bytes(27, 255) + "\x1a";

// A name as a text-mode stream shows it: an LF in it leaves as CR LF.
std::string shown(const std::string& name)
{
    std::string r;
    for (char c : name)
        r += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return r;
}

// A leading "-", a blank, an LF, bytes above 127; and another such, for an
// output file. A name on Windows holds no LF, and its bytes above 127 pass
// through the code page: there, punctuation instead.
const std::string kOdd = e2e::windows_build() ? "-a b;c'd" : "-a b\n\xe9\xff";
const std::string kOddOut = e2e::windows_build() ? "-w r;x" : "-w r\n\xfe";
const std::string kOddArray = e2e::windows_build() ? "_a_b_c_d" : "_a_b___";

// sporvik
const std::string kSporvik = "SPORVIK - Binary File String Search\r\n";
std::string sporvik_head(const std::string& pattern, const std::string& search)
{
    return kSporvik + "File spec   = " + shown(pattern) + "\r\nSearch spec = " + search + "\r\n";
}
std::string hit(const std::string& offset, const std::string& search)
{
    return "     " + offset + " : " + search + "\r\n";
}

// tudra
const std::string kTudra = "TUDRA 1.1 - Line Counter\r\n"
                           "Counts the LF bytes of every file that matches a wildcard.\r\n";
const std::string kTudraHeader = "              Lines   FileName\r\n";
std::string tudra_row(int count, const std::string& name)
{
    std::string n = std::to_string(count);
    return std::string(14, ' ') + n + std::string(8 - n.size(), ' ') + shown(name) + "\r\n";
}
std::string tudra_totals(int lines, int files)
{
    std::string r = "Total Lines = " + std::to_string(lines) + "\r\nTotal Files = " +
                    std::to_string(files) + "\r\n";
    if (files > 0)
        r += "Average     = " + std::to_string(lines / files) + "\r\n";
    return r;
}

// daverlin
const std::string kDaverlin = "Daverlin 2.0 - Hard Return Line Wrapper\r\n"
                              "Breaks lines at spaces to fit a limit; lines that begin with # "
                              "pass whole\r\n" +
                              std::string(49, '=') + "\r\n";
const std::string kDaverlinAsk =
    "This Utility Reformats and Adds Hard Returns to text files.\r\n"
    "Commandline Usage is : \"Daverlin [infile.txt] [outfile.txt] {limit}\"\r\n"
    "                 But : You may manually enter filename(s) Now...\r\n"
    "                 Or  : Enter a \"BLANK\" filename to exit Now...\r\n" +
    std::string(64, '=') + "\r\nEnter Input  Filename: ";
// The two file lines and the progress line; Done! when the run went well.
std::string wrapping(const std::string& in, const std::string& out, int lines, bool done)
{
    std::string s = "Infile  : " + shown(in) + "\r\nOutfile : " + shown(out) + "\r\n        < Line";
    for (int i = 1; i <= lines; i++)
        s += "\r" + std::to_string(i);
    return s + (done ? "\r\nDone!\r\n" : "\r\n");
}
const std::string kWrapped = "\fmade\r\nAb\tc key\r\n"; // kInput wrapped at 72

// yostrel lists every entry with the time all are given here, in the
// directory of the run, which "{dir}" stands for, with the separator the
// programs' system puts in a path.
constexpr time_t kTime = 978307200; // 2001-01-01 00:00:00 UTC
std::string listed(const std::vector<std::string>& names)
{
    const std::string separator = e2e::windows_build() ? "\\" : "/";
    std::string r;
    for (const std::string& name : names)
        r += "2001.01.01.00.00.00 {dir}" + separator + shown(name) + "\r\n";
    return r;
}

// pimbor
const std::string kPimbor = "Pimbor 2.0 - Byte Array Source Maker\r\n"
                            "Writes a file as an initialised C array of unsigned char.\r\n";
std::string source(const std::string& name, const std::string& in)
{
    std::string r = "unsigned char " + name + "[" + std::to_string(in.size()) + "] ={";
    char e[8];
    for (std::size_t i = 0; i < in.size(); i++) {
        if (i % 8 == 0)
            r += "\r\n";
        std::snprintf(e, sizeof e, "0x%02X%s", static_cast<unsigned char>(in[i]),
                      i + 1 == in.size() ? "};" : ", ");
        r += e;
    }
    return r;
}

// The seven filters, each with what it makes of kInput.
const std::pair<const char*, std::string> kFilters[] = {
    {"glenta", "1       \fmade\r\n2       Ab\tc key\r\n"},
    {"harvow", "\fmade\r\nAb\tc key\r\n"},
    {"jarnic", "\fmade\r\nAb\tc key\r\n"},
    {"kelbo", "\fMADE\r\nAB\tC KEY\r\n"},
    {"luvask", "\fmade\r\nAb      c key\r\n"},
    {"nembo", "\fmade\r\nab\tc key\r\n"},
    {"oskrat", "made\r\nAb\tc key\r\n"},
};

// One program's run in a situation: its arguments and standard input, then
// what it must give, and the files it must make (or replace), with their
// bytes. Every other file must stay as it was.
struct Run {
    std::string tool;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
    std::vector<std::pair<std::string, std::string>> made = {};
    std::size_t stdout_limit = 0; // above 0: standard output is read this far
};

// The filters' runs: each with the same arguments and standard input, and
// each writing its filtering of kInput, or, where filtered is false,
// nothing on standard output.
std::vector<Run> filters(const std::vector<std::string>& args, const std::string& input,
                         bool filtered, const std::string& err, int status)
{
    std::vector<Run> runs;
    for (const auto& [tool, out] : kFilters)
        runs.push_back({tool, args, input, filtered ? out : "", err, status});
    return runs;
}

std::vector<Run> operator+(std::vector<Run> a, const std::vector<Run>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a situation adds to the files of its directory, or to how the
// programs are started.
enum class Setting {
    kFiles,        // the files alone
    kFifo,         // "fifo", which a writer fills with kInput once a reader opens it
    kUnreadable,   // "locked", which the program may not read
    kReadFails,    // "bad", a link to a file whose read fails
    kStdoutFull,   // standard output is /dev/full
    kStdinClosed,  // standard input is closed
    kStdoutClosed, // standard output is closed
    kSparse,       // "big", 4 GiB and 16 bytes, holes but for KEY and key
    kManyFiles,    // 2,000 files, and a limit of 32 open files
};

struct Situation {
    const char* name;
    Setting setting;
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    std::vector<Run> runs;
};

constexpr std::int64_t kSparseSize = (std::int64_t{1} << 32) + 16;
constexpr int kManyFiles = 2000;

std::string many_name(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", i);
    return name;
}

// The file whose read fails, and its length, once for all.
const std::string& failing()
{
    static const std::string path = e2e::failing_file();
    return path;
}

std::string failing_length()
{
    struct stat st;
    return stat(failing().c_str(), &st) == 0 ? std::to_string(st.st_size) : "?";
}

std::vector<Situation> situations()
{
    const std::vector<std::pair<std::string, std::string>> in = {{"in", kInput}};
    const std::string in_hit = "in\r\n" + hit("00000B", "key");
    const std::string in_count = kTudra + kTudraHeader + tudra_row(2, "in") + tudra_totals(2, 1);
    const std::vector<std::string> date = {"1", "1", "2001"}; // the day of kTime and after
    const std::string full = "stdout: No space left on device\r\n";
    const std::string closed = "stdout: Bad file descriptor\r\n";
    // A command line on Windows holds at most 32767 characters.
    const std::size_t long_argument = e2e::windows_build() ? 30000 : 100000;
    const std::string letters(long_argument, 'n');
    const std::string digits = "1" + std::string(long_argument - 1, '0');
    const std::string too_long = letters + ": File name too long\r\n";
    const std::string directory = "sub: " + e2e::directory_message() + "\r\n";
    // A pipe that closes early: on POSIX the signal ends the run without a
    // word; Windows has none, and the failed write is told.
    const std::string broken = e2e::windows_build() ? "stdout: Broken pipe\r\n" : "";
    const int broken_status = e2e::windows_build() ? 1 : 128 + SIGPIPE;

    std::vector<Situation> all = {
        {"MissingFile", Setting::kFiles, in,
         std::vector<Run>{
             {"sporvik", {"key", "gone"}, "", sporvik_head("gone", "key") +
              "gone : File not found... exiting.\r\n", "", 1},
             {"tudra", {"gone"}, "", kTudra, "", 1},
             {"daverlin", {"gone", "out"}, "", kDaverlin, "gone: No such file or directory\r\n", 1},
             {"pimbor", {"gone", "out.c"}, "", kPimbor + "Done!\r\n",
              "gone: No such file or directory\r\n", 1},
             {"prendle", {"gone"}, "", "", "gone: No such file or directory\r\n", 0},
         } + filters({"gone"}, kInput, true, "", 0)},

        {"Directory", Setting::kFiles, {{"in", kInput}, {"sub/x", kInput}},
         std::vector<Run>{
             {"sporvik", {"key", "sub"}, "", sporvik_head("sub", "key") +
              "No files contain the searchspec...\r\n", "", 1},
             {"tudra", {"sub"}, "", kTudra + tudra_totals(0, 0), "", 1},
             {"daverlin", {"sub", "out"}, "", kDaverlin, directory, 1},
             {"pimbor", {"sub", "out.c"}, "", kPimbor + "Done!\r\n", directory, 1},
             {"prendle", {"sub"}, "", "", directory, 0},
         } + filters({"sub"}, kInput, true, "", 0)},

        // Matched by a wildcard, a FIFO is passed over; named, it is read once
        // its writer comes, as any file is.
        {"Fifo", Setting::kFifo, in,
         std::vector<Run>{
             {"sporvik", {"key", "*"}, "", sporvik_head("*", "key") + in_hit, "Reading in...\r\n",
              0},
             {"tudra", {"*"}, "", in_count, "", 0},
             {"daverlin", {"fifo", "out"}, "", kDaverlin + wrapping("fifo", "out", 2, true), "", 0,
              {{"out", kWrapped}}},
             {"yostrel", date, "", listed({"fifo", "in"}), "", 0},
             {"pimbor", {"fifo"}, "", kPimbor + "unsigned char fifo[0] ={\r\n};",
              "fifo: File is longer than its reported length\r\n", 1},
             {"prendle", {"fifo"}, "", "", "", 0, {{"made", kMade}}},
         } + filters({"fifo"}, kNotRead, true, "", 0)},

        {"UnreadableFile", Setting::kUnreadable, in,
         std::vector<Run>{
             {"sporvik", {"key", "*"}, "", sporvik_head("*", "key") + in_hit,
              "Reading in...\r\nlocked: Permission denied\r\n", 0},
             {"tudra", {"*"}, "", in_count, "", 0},
             {"daverlin", {"locked", "out"}, "", kDaverlin, "locked: Permission denied\r\n", 1},
             {"yostrel", date, "", listed({"in", "locked"}), "", 0},
             {"pimbor", {"locked"}, "", kPimbor, "locked: Permission denied\r\n", 1},
             {"prendle", {"locked"}, "", "", "locked: Permission denied\r\n", 0},
         } + filters({"locked"}, kInput, true, "", 0)},

        {"ReadFails", Setting::kReadFails, in,
         std::vector<Run>{
             {"sporvik", {"key", "*"}, "", sporvik_head("*", "key") + in_hit,
              "Reading bad...\r\nbad: Input/output error\r\nReading in...\r\n", 0},
             {"tudra", {"*"}, "", in_count, "bad: Input/output error\r\n", 0},
             {"daverlin", {"bad", "out"}, "", kDaverlin + wrapping("bad", "out", 0, false),
              "bad: Input/output error\r\n", 1, {{"out", ""}}},
             {"yostrel", date, "", listed({"bad", "in"}), "", 0},
             {"pimbor", {"bad"}, "", kPimbor + "unsigned char bad[" + failing_length() + "] ={",
              "bad: Input/output error\r\n", 1},
             {"prendle", {"bad"}, "", "", "bad: Input/output error\r\n", 1},
         } + filters({"bad"}, kNotRead, false, "bad: Input/output error\r\n", 1)},

        // The usage screens too.
        {"StdoutFull", Setting::kStdoutFull, in,
         std::vector<Run>{
             {"sporvik", {"key", "in"}, "", "", "Reading in...\r\n" + full, 1},
             {"sporvik", {}, "", "", full, 1},
             {"tudra", {"in"}, "", "", full, 1},
             {"tudra", {}, "", "", full, 1},
             {"daverlin", {"in", "out"}, "", "", full, 1, {{"out", kWrapped}}},
             {"yostrel", date, "", "", full, 1},
             {"yostrel", {}, "", "", full, 1},
             {"pimbor", {"in"}, "", "", full, 1},
             {"pimbor", {}, "", "", full, 1},
             {"prendle", {"in"}, "", "", "", 0, {{"made", kMade}}},
         } + filters({"in"}, kNotRead, false, full, 1)},

        {"StdinClosed", Setting::kStdinClosed, in,
         std::vector<Run>{
             {"sporvik", {"key", "in"}, "", sporvik_head("in", "key") + in_hit,
              "Reading in...\r\n", 0},
             {"tudra", {"in"}, "", in_count, "", 0},
             {"daverlin", {}, "", kDaverlin + kDaverlinAsk, "stdin: Bad file descriptor\r\n", 1},
             {"yostrel", date, "", listed({"in"}), "", 0},
             {"pimbor", {"in", "out.c"}, "", kPimbor + "Done!\r\n", "", 0,
              {{"out.c", source("in", kInput)}}},
             {"prendle", {"in"}, "", "", "", 0, {{"made", kMade}}},
         } + filters({}, "", false, "stdin: Bad file descriptor\r\n", 1)},

        // The files opened take none of the closed stream's place: each
        // holds its own bytes and nothing meant for the console.
        {"StdoutClosed", Setting::kStdoutClosed, in,
         std::vector<Run>{
             {"sporvik", {"key", "in"}, "", "", "Reading in...\r\n" + closed, 1},
             {"tudra", {"in"}, "", "", closed, 1},
             {"daverlin", {"in", "out"}, "", "", closed, 1, {{"out", kWrapped}}},
             {"yostrel", date, "", "", closed, 1},
             {"pimbor", {"in", "out.c"}, "", "", closed, 1, {{"out.c", source("in", kInput)}}},
             {"prendle", {"in"}, "", "", "", 0, {{"made", kMade}}},
         } + filters({"in"}, kNotRead, false, closed, 1)},

        {"LongArguments", Setting::kFiles, in,
         std::vector<Run>{
             {"sporvik", {letters}, "", kSporvik + "The search string is too long.\r\n", "", 1},
             {"sporvik", {"key", letters}, "", kSporvik + "The file pattern is too long.\r\n", "",
              1},
             {"tudra", {letters}, "", kTudra + "The file pattern is too long.\r\n", "", 1},
             {"daverlin", {letters, "out"}, "", kDaverlin + "The input file name is too long.\r\n",
              "", 1},
             {"daverlin", {"in", letters}, "", kDaverlin + "The output file name is too long.\r\n",
              "", 1},
             {"yostrel", {digits, "1", "2001"}, "", "", "", 0},
             {"yostrel", {"1", "1", "2001", letters}, "", listed({"in"}), "", 0},
             {"pimbor", {letters}, "", kPimbor, too_long, 1},
             {"pimbor", {"in", letters}, "", kPimbor + "Done!\r\n", too_long, 1},
             {"prendle", {letters}, "", "", too_long, 0},
         } + filters({letters}, kInput, true, "", 0)},

        {"OddNames", Setting::kFiles, {{kOdd, kInput}},
         std::vector<Run>{
             {"sporvik", {"key", kOdd}, "", sporvik_head(kOdd, "key") + shown(kOdd) + "\r\n" +
              hit("00000B", "key"), "Reading " + shown(kOdd) + "...\r\n", 0},
             {"tudra", {kOdd}, "", kTudra + kTudraHeader + tudra_row(2, kOdd) + tudra_totals(2, 1),
              "", 0},
             {"daverlin", {kOdd, kOddOut}, "", kDaverlin + wrapping(kOdd, kOddOut, 2, true), "", 0,
              {{kOddOut, kWrapped}}},
             {"yostrel", date, "", listed({kOdd}), "", 0},
             {"pimbor", {kOdd}, "", kPimbor + source(kOddArray, kInput), "", 0},
             {"prendle", {kOdd}, "", "", "", 0, {{"made", kMade}}},
         } + filters({kOdd}, kNotRead, true, "", 0)},

        // Each program's rules over every byte: text-mode readers stop at the
        // Ctrl-Z, the last byte.
        {"EveryByte", Setting::kFiles, {{"all", kAll}, {"b", "\fbin\n" + kAll}},
         {
             {"sporvik", {"jkl", "all"}, "", sporvik_head("all", "jkl") + "all\r\n" +
              hit("000049", "jkl") + hit("000069", "jkl"), "Reading all...\r\n", 0},
             {"tudra", {"all"}, "", kTudra + kTudraHeader + tudra_row(1, "all") +
              tudra_totals(1, 1), "", 0},
             // A carry at the space, then forced breaks after 72 characters.
             {"daverlin", {"all", "out"}, "", kDaverlin + wrapping("all", "out", 6, true), "", 0,
              {{"out", bytes(0, 9) + "\r\n" + bytes(11, 12) + bytes(14, 25) + bytes(27, 31) +
                "\r\n" + bytes(33, 105) + "\r\n" + bytes(106, 178) + "\r\n" + bytes(179, 251) +
                "\r\n" + bytes(252, 255) + "\x1a\r\n"}}},
             {"pimbor", {"all"}, "", kPimbor + source("all", kAll), "", 0},
             {"prendle", {"b"}, "", "", "", 0,
              {{"bin", bytes(0, 9) + "\r\n" + bytes(11, 25) + bytes(27, 255)}}},
             {"glenta", {"all"}, kNotRead, "1       " + bytes(0, 9) + "\r\n2       " +
              bytes(11, 25) + bytes(27, 255), "", 0},
             {"harvow", {"all"}, kNotRead, bytes(0, 9) + "\r\n" + bytes(11, 12) + bytes(14, 25) +
              bytes(27, 255), "", 0},
             {"jarnic", {"all"}, kNotRead, bytes(0, 9) + "\r\n" + bytes(11, 12) + "\r\n" +
              bytes(14, 25) + bytes(27, 255) + "\x1a", "", 0},
             {"kelbo", {"all"}, kNotRead, bytes(0, 9) + "\r\n" + bytes(11, 25) + bytes(27, 96) +
              bytes(65, 90) + bytes(123, 255), "", 0},
             {"luvask", {"all"}, kNotRead, bytes(0, 8) + std::string(7, ' ') + "\r\n" +
              bytes(11, 25) + bytes(27, 255), "", 0},
             {"nembo", {"all"}, kNotRead, bytes(0, 9) + "\r\n" + bytes(11, 25) + bytes(27, 64) +
              bytes(97, 122) + bytes(91, 255), "", 0},
             {"oskrat", {"all"}, kNotRead, "\t\r\n" + bytes(32, 127) + "\t\r\n " + bytes(33, 127),
              "", 0},
         }},

        // Offsets past 2 and 4 GiB, and pimbor's length, which its header
        // shows before the 24 GiB of text that would follow it.
        {"SparseFilePast4GiB", Setting::kSparse, {},
         {
             {"sporvik", {"key", "big"}, "", sporvik_head("big", "key") + "big\r\n" +
              hit("80000010", "key") + hit("10000000C", "key"), "Reading big...\r\n", 0},
             {"tudra", {"big"}, "", kTudra + kTudraHeader + tudra_row(1, "big") +
              tudra_totals(1, 1), "", 0},
             {"pimbor", {"big"}, "", kPimbor + "unsigned char big[4294967312] ={", broken,
              broken_status, {}, kPimbor.size() + 32},
         }},
    };

    // Each file opened and closed in turn: no run is short of descriptors.
    std::string hits, reading, rows;
    std::vector<std::string> names;
    for (int i = 0; i < kManyFiles; i++) {
        const std::string name = many_name(i);
        hits += name + "\r\n" + hit("000000", "key");
        reading += "Reading " + name + "...\r\n";
        rows += tudra_row(1, name);
        names.push_back(name);
    }
    all.push_back({"OpenFileLimit", Setting::kManyFiles, {},
                   {
                       {"sporvik", {"key", "*"}, "", sporvik_head("*", "key") + hits, reading, 0},
                       {"tudra", {"*"}, "", kTudra + kTudraHeader + rows +
                        tudra_totals(kManyFiles, kManyFiles), "", 0},
                       {"yostrel", date, "", listed(names), "", 0},
                   }});
    return all;
}

// Why a situation cannot be made here, or "".
std::string unavailable(Setting setting)
{
    if (e2e::windows_build())
        switch (setting) {
        case Setting::kFifo: return "Windows has no FIFO in a directory";
        case Setting::kUnreadable:
            return "a file closed to another user: Wine runs only as the owner of its prefix";
        case Setting::kReadFails: return "the kernel's files, which Wine reads its own way";
        case Setting::kStdinClosed:
            return "Wine gives a program whose standard input is closed a handle whose read "
                   "fails as an invalid function, where Windows gives none";
        case Setting::kManyFiles: return "a limit of open descriptors binds Wine, not the program";
        default: break;
        }
    if (setting == Setting::kUnreadable)
        return e2e::without_rights_unavailable("sporvik");
    if (setting == Setting::kReadFails && failing().empty())
        return "no file here fails at its first read";
    return "";
}

// A writer for the FIFO: a child that opens it, which waits for a reader,
// writes the bytes and ends; it gives up after a minute.
pid_t start_writer(const std::string& fifo, const std::string& text)
{
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()))
            _exit(0);
        _exit(1);
    }
    return pid;
}

// Ends the writer: a reader that opens the FIFO without waiting lets a
// writer still waiting for one write and end.
void stop_writer(pid_t pid, const std::string& fifo)
{
    if (pid <= 0)
        return;
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    waitpid(pid, nullptr, 0);
    if (fd >= 0)
        close(fd);
}

// Makes the situation's directory; gives the FIFO's writer, if any.
pid_t prepare(const Situation& s, const TempDir& dir)
{
    for (const auto& [name, text] : s.files) {
        auto slash = name.rfind('/');
        if (slash != std::string::npos)
            dir.mkdir(name.substr(0, slash));
        dir.write(name, text);
    }
    pid_t writer = -1;
    switch (s.setting) {
    case Setting::kFifo:
        EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
        writer = start_writer(dir / "fifo", kInput);
        break;
    case Setting::kUnreadable:
        dir.write("locked", kInput);
        EXPECT_EQ(chmod((dir / "locked").c_str(), 0), 0);
        EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
        break;
    case Setting::kReadFails:
        EXPECT_EQ(symlink(failing().c_str(), (dir / "bad").c_str()), 0);
        break;
    case Setting::kSparse: {
        int fd = open((dir / "big").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, kSparseSize), 0);
        EXPECT_EQ(pwrite(fd, "KEY", 3, 0x80000010LL), 3);
        EXPECT_EQ(pwrite(fd, "key\n", 4, kSparseSize - 4), 4);
        close(fd);
        break;
    }
    case Setting::kManyFiles:
        for (int i = 0; i < kManyFiles; i++)
            dir.write(many_name(i), "key\n");
        break;
    default:
        break;
    }
    // One write time for every entry, for yostrel's listing.
    std::error_code ec;
    const struct timespec times[2] = {{kTime, 0}, {kTime, 0}};
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path(), ec))
        utimensat(AT_FDCWD, e.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
    return writer;
}

Options options(const Situation& s, const Run& run, const TempDir& dir)
{
    Options o;
    o.args = run.args;
    o.input = run.input;
    o.cwd = dir.path();
    o.timeout_ms = s.setting == Setting::kSparse ? 600000 : 60000;
    o.stdout_limit = run.stdout_limit;
    o.without_rights = s.setting == Setting::kUnreadable;
    o.stdout_file = s.setting == Setting::kStdoutFull ? "/dev/full" : "";
    o.close_stdin = s.setting == Setting::kStdinClosed;
    o.close_stdout = s.setting == Setting::kStdoutClosed;
    o.max_open_files = s.setting == Setting::kManyFiles ? 32 : 0;
    return o;
}

// What a directory holds: each entry's kind, length and write time, and a
// small file's bytes. FIFOs are never opened.
struct Entry {
    mode_t kind;
    off_t size;
    struct timespec written;
    std::string bytes;
};

std::map<std::string, Entry> snapshot(const TempDir& dir)
{
    std::map<std::string, Entry> all;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(
             dir.path(), std::filesystem::directory_options::skip_permission_denied, ec)) {
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0)
            continue;
        const std::string name = e.path().string().substr(dir.path().size() + 1);
        Entry entry{st.st_mode & S_IFMT, st.st_size, st.st_mtim, {}};
        if (S_ISREG(st.st_mode) && st.st_size <= (1 << 20))
            entry.bytes = dir.read(name);
        all[name] = entry;
    }
    return all;
}

// Every entry as it was, but the files made, which hold their bytes.
void check_files(const std::map<std::string, Entry>& before,
                 const std::map<std::string, Entry>& after, const Run& run)
{
    std::map<std::string, std::string> made(run.made.begin(), run.made.end());
    for (const auto& [name, bytes] : made) {
        auto it = after.find(name);
        if (it == after.end() || !S_ISREG(it->second.kind))
            ADD_FAILURE() << "not made: " << shown(name);
        else
            EXPECT_BYTES(it->second.bytes, bytes) << shown(name);
    }
    for (const auto& [name, was] : before) {
        auto it = after.find(name);
        if (made.count(name) != 0)
            continue;
        if (it == after.end()) {
            ADD_FAILURE() << "gone: " << shown(name);
            continue;
        }
        // A FIFO's write time is its writer's.
        const Entry& is = it->second;
        const bool same_time = S_ISFIFO(was.kind) || (is.written.tv_sec == was.written.tv_sec &&
                                                      is.written.tv_nsec == was.written.tv_nsec);
        EXPECT_TRUE(is.kind == was.kind && is.size == was.size && same_time &&
                    is.bytes == was.bytes)
            << "changed: " << shown(name);
    }
    for (const auto& [name, entry] : after)
        EXPECT_TRUE(before.count(name) != 0 || made.count(name) != 0)
            << "made but not expected: " << shown(name);
}

std::string with_dir(const std::string& text, const std::string& dir)
{
    std::string r = text;
    for (std::size_t at; (at = r.find("{dir}")) != std::string::npos;)
        r.replace(at, 5, dir);
    return r;
}

// Where a run's directory is made: the holes of the sparse file are read
// from memory where /dev/shm is one, not through the disk's cache.
std::string parent_dir(Setting setting)
{
    struct statfs fs;
    if (setting == Setting::kSparse && statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
        access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

void check(const Situation& s, const Run& run)
{
    TempDir dir(parent_dir(s.setting));
    const pid_t writer = prepare(s, dir);
    const auto before = snapshot(dir);
    e2e::Result r = e2e::run(run.tool, options(s, run, dir));
    stop_writer(writer, dir / "fifo");
    char real[PATH_MAX];
    const std::string root = e2e::shown_path(
        realpath(dir.path().c_str(), real) != nullptr ? real : dir.path());
    EXPECT_BYTES(r.out, with_dir(run.out, root));
    EXPECT_BYTES(r.err, with_dir(run.err, root));
    EXPECT_EQ(r.status, run.status);
    check_files(before, snapshot(dir), run);
}

// A row is shown by its name: its bytes run to megabytes.
void PrintTo(const Situation& s, std::ostream* os) { *os << s.name; }

class BadInput : public ::testing::TestWithParam<Situation> {};

TEST_P(BadInput, EveryProgram)
{
    const Situation& s = GetParam();
    const std::string why = unavailable(s.setting);
    if (!why.empty())
        GTEST_SKIP() << why;
    for (std::size_t i = 0; i < s.runs.size(); i++) {
        SCOPED_TRACE(s.runs[i].tool + ", run " + std::to_string(i + 1) + " of the row");
        check(s, s.runs[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Situation, BadInput, ::testing::ValuesIn(situations()),
                         [](const ::testing::TestParamInfo<Situation>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// Runs a built program as a user would: arguments, stdin bytes, a fresh
// working directory, a pinned environment, and, when asked, a pseudo-terminal
// as its controlling terminal with keys typed on it. Captures stdout, stderr
// and the exit status. Programs built for Windows run through a launcher
// (Wine) from their own folder; the tests are host programs either way.
// TempDir and the byte comparison are built for every platform, for the
// unit tests too.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// True in a test built for Windows (the unit tests of that build): where the
// layer's results differ, a test states both.
#if defined(_WIN32)
inline constexpr bool kBuiltForWindows = true;
#else
inline constexpr bool kBuiltForWindows = false;
#endif

struct Options {
    std::vector<std::string> args;
    std::string input;            // bytes on standard input
    std::string cwd;              // working directory; "" keeps the current one
    std::vector<std::string> env; // "NAME=value", added to LC_ALL=C, TZ=UTC, PATH
    bool terminal = false;        // a pseudo-terminal as the controlling terminal
    std::string keys;             // typed on the terminal
    std::string type_when;        // type the keys once stdout holds this; "" at once
    int signal = 0;               // sent to the program right after the keys
    std::string stdout_file;      // standard output goes to this file, not a pipe
    bool stdout_broken = false;   // standard output is a pipe nobody reads
    bool background = false;      // with terminal: run in a background job of it
    // With terminal: the program runs as the foreground job of a parent that
    // stays in its session, as under a shell, so that Ctrl-Z stops it. While
    // it is stopped the parent checks that the terminal is back in canonical
    // mode with echo (else it kills the job, which ends with 128 + SIGKILL),
    // then continues it as fg does.
    bool job = false;
    // With terminal: the keys are typed, and the signal sent, only once the
    // terminal shows canonical input off, that is while the program waits
    // for a key.
    bool when_raw = false;
    bool close_stdin = false;  // standard input closed, as after <&-
    std::string stdin_file;    // standard input is this file, not a pipe,
    long stdin_offset = 0;     // with its position here, as after a first reader
    bool close_stdout = false; // standard output closed, as after >&-
    // Rights bind the program, as they do not bind root: started by root, it
    // runs as the user nobody, from a copy of it that nobody can reach (see
    // without_rights_unavailable).
    bool without_rights = false;
    int max_open_files = 0;       // above 0: the program's limit of open files
    std::size_t stdout_limit = 0; // above 0: stdout is closed once this much is read
    int timeout_ms = 120000;      // a program still running then is killed
};

struct Result {
    std::string out;
    std::string err;
    int status = -1;       // the exit status, or 128 + the signal that ended it
    std::string echoed;    // what the program wrote to its terminal
    bool terminal_restored = true; // its settings at the end are those at the start
};

// The program's file, and the start of a shell command that runs it (the
// launcher, if any, and the file, each quoted).
std::string tool_path(std::string_view tool);
std::string tool_command(std::string_view tool);
Result run(std::string_view tool, const Options& options);

// True when the programs are built for Windows: where their bytes differ,
// a test states both.
bool windows_build();
// A full path of this host as the programs show it: unchanged, or under
// Wine on drive Z: with backslashes.
std::string shown_path(std::string_view path);
// Why the tests of keys typed on a terminal run on POSIX only: Wine gives a
// program a console only when one of its standard streams is a terminal,
// and the runner's are pipes.
inline constexpr const char* kKeysNeedPosix =
    "keys on a terminal: under Wine a program whose standard streams are pipes has no console";
// The longest path the programs take: 4095 characters, or 259 on Windows.
std::size_t path_max();
// The system's message for a directory opened as a file: "Is a directory",
// or on Windows, which refuses it with access denied, "Permission denied".
std::string directory_message();

// A fresh temporary directory, in /tmp (on Windows, its folder for them) or
// the given one, removed with all it holds at the end.
class TempDir {
public:
    explicit TempDir(std::string_view parent = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const;
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;
    void mkdir(std::string_view name) const;

private:
    std::string path_;
};

// One row of a table of cases: files made in a fresh directory, then the run,
// then what it must give, byte for byte.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    std::string input;
    std::string out;
    std::string err;
    int status;
    std::vector<std::pair<std::string, std::string>> after = {}; // files it must leave
};

// Runs one case and checks every part of it; the case's name tags failures.
void check(std::string_view tool, const Case& c);

// A file of the system that opens, claims a length above 0, and fails at
// its first read (EIO); "" where the machine has none, and for programs
// built for Windows, since Wine reads the kernel's files its own way.
std::string failing_file();

// Why a run without rights cannot be made here, or "" when it can: run by
// root, the test must be able to become the user nobody, and nobody to run
// a copy of the tool.
std::string without_rights_unavailable(std::string_view tool);

// Runs a command line with /bin/sh; gives what it wrote to its standard
// output and its exit status.
std::pair<std::string, int> shell(const std::string& command);

// Byte-exact comparison that shows both sides escaped and in hex.
::testing::AssertionResult bytes_equal(const char* actual_expr, const char* expected_expr,
                                       std::string_view actual, std::string_view expected);

} // namespace e2e

#define EXPECT_BYTES(actual, expected) EXPECT_PRED_FORMAT2(::e2e::bytes_equal, actual, expected)

// The runner behind the end-to-end tests: fork, a new session, pipes for
// the three standard streams, a pseudo-terminal when asked, exec; through
// the launcher, when the programs need one.
#include "runner.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <glob.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace e2e {
namespace {

long long now_ms()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The user and group nobody, whom rights bind.
constexpr uid_t kNobody = 65534;

// Gives up root for nobody, groups and all; false when that fails. Made in
// a child after the fork: only async-signal-safe calls.
bool become_nobody()
{
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0;
}

// Copies the program into place as a file that everyone may run, and opens
// place to everyone: a build under a folder that only root may enter is out
// of nobody's reach. Gives the copy's path, or "" when it cannot be made.
std::string copy_for_nobody(const std::string& path, const TempDir& place)
{
    const std::string copy = place / std::filesystem::path(path).filename().string();
    std::error_code ec;
    if (chmod(place.path().c_str(), 0755) != 0 || !std::filesystem::copy_file(path, copy, ec) ||
        chmod(copy.c_str(), 0755) != 0)
        return "";
    return copy;
}

// What the child needs, made before the fork: after it, in a process that
// may have other threads, only async-signal-safe calls are made.
struct Launch {
    std::string path;
    std::vector<std::string> argv_text;
    std::vector<std::string> env_text;
    std::vector<char*> argv;
    std::vector<char*> envp;
    bool as_nobody = false;
};

void prepare(Launch& l, const std::string& path, const Options& o)
{
    const std::string launcher = TOOL_LAUNCHER;
    l.path = launcher.empty() ? path : launcher;
    if (!launcher.empty())
        l.argv_text.push_back(launcher);
    l.argv_text.push_back(path);
    for (const std::string& a : o.args)
        l.argv_text.push_back(a);
    l.env_text = {"LC_ALL=C", "TZ=UTC", "PATH=/usr/bin:/bin"};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "WINEPREFIX",
                             "WINEDEBUG", "WINEDLLOVERRIDES"})
        if (const char* v = std::getenv(keep))
            l.env_text.push_back(std::string(keep) + "=" + v);
    for (const std::string& e : o.env) {
        std::string key = e.substr(0, e.find('=') + 1);
        for (std::string& have : l.env_text)
            if (have.compare(0, key.size(), key) == 0)
                have.clear();
        l.env_text.push_back(e);
    }
    for (std::string& a : l.argv_text)
        l.argv.push_back(a.data());
    l.argv.push_back(nullptr);
    for (std::string& e : l.env_text)
        if (!e.empty())
            l.envp.push_back(e.data());
    l.envp.push_back(nullptr);
}

// Waits for the job, continuing it whenever it stops, and ends as it ended.
[[noreturn]] void be_job_parent(pid_t job, int tty)
{
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) < 0)
            _exit(127);
        if (WIFSTOPPED(status)) {
            struct termios t;
            bool restored = tcgetattr(tty, &t) == 0 && (t.c_lflag & ICANON) != 0 &&
                            (t.c_lflag & ECHO) != 0;
            if (!restored)
                kill(job, SIGKILL);
            kill(job, SIGCONT);
            continue;
        }
        if (WIFSIGNALED(status)) {
            signal(WTERMSIG(status), SIG_DFL);
            raise(WTERMSIG(status));
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
    }
}

[[noreturn]] void exec_child(const Launch& l, const Options& o, int in, int out, int err, int tty,
                             int stdout_fd)
{
    setsid();
    // The terminal stays open in the program (as a spare descriptor), so
    // keys typed before it opens its terminal are kept.
    if (tty >= 0)
        ioctl(tty, TIOCSCTTY, 0);
    if (tty >= 0 && (o.background || o.job)) {
        // This process stays in the session as a shell would; the program
        // runs in a job of its own, behind it or in front of it.
        pid_t job = fork();
        if (job > 0) {
            setpgid(job, job);
            if (o.job)
                tcsetpgrp(tty, job);
            if (o.job)
                be_job_parent(job, tty);
            int status = 0;
            waitpid(job, &status, 0);
            if (WIFSIGNALED(status)) {
                signal(WTERMSIG(status), SIG_DFL);
                raise(WTERMSIG(status));
            }
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
        }
        setpgid(0, 0);
        if (o.job) {
            // Until the parent has made it so, the job is not in front.
            signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(tty, getpgrp());
            signal(SIGTTOU, SIG_DFL);
        }
    }
    if (o.close_stdin)
        close(0);
    else
        dup2(in, 0);
    if (!o.stdin_file.empty()) {
        int file = open(o.stdin_file.c_str(), O_RDONLY);
        if (file < 0 || lseek(file, o.stdin_offset, SEEK_SET) < 0 || dup2(file, 0) < 0)
            _exit(126);
        close(file);
    }
    if (stdout_fd >= 0)
        out = stdout_fd;
    if (o.close_stdout)
        close(1);
    else
        dup2(out, 1);
    dup2(err, 2);
    if (l.as_nobody && !become_nobody())
        _exit(126);
    if (o.max_open_files > 0) {
        const rlim_t n = static_cast<rlim_t>(o.max_open_files);
        const struct rlimit limit = {n, n};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(126);
    }
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0)
        _exit(126);
    signal(SIGPIPE, SIG_DFL);
    execve(l.path.c_str(), l.argv.data(), l.envp.data());
    _exit(127);
}

// True when the terminal behind master has canonical input off.
bool terminal_raw(int master)
{
    struct termios t;
    return tcgetattr(master, &t) == 0 && (t.c_lflag & ICANON) == 0;
}

} // namespace

std::string tool_path(std::string_view tool)
{
    return std::string(TOOL_DIR) + "/" + std::string(tool) + TOOL_SUFFIX;
}

std::string tool_command(std::string_view tool)
{
    const std::string launcher = TOOL_LAUNCHER;
    return (launcher.empty() ? "" : "'" + launcher + "' ") + "'" + tool_path(tool) + "'";
}

bool windows_build() { return TOOL_WINDOWS; }

std::size_t path_max() { return windows_build() ? 259 : 4095; }

std::string directory_message()
{
    return windows_build() ? "Permission denied" : "Is a directory";
}

std::string shown_path(std::string_view path)
{
    if (!windows_build())
        return std::string(path);
    // Wine's drive Z: is the root of the host's file system.
    std::string r = "Z:";
    for (char c : path)
        r += c == '/' ? '\\' : c;
    return r;
}

namespace {

Result run_once(std::string_view tool, const Options& o)
{
    Result result;
    Launch launch;
    std::string path = tool_path(tool);
    std::optional<TempDir> reachable; // where nobody runs the program from
    if (o.without_rights && geteuid() == 0) {
        reachable.emplace();
        path = copy_for_nobody(path, *reachable);
        if (path.empty()) {
            ADD_FAILURE() << "no copy of " << tool << " for nobody in " << reachable->path();
            return result;
        }
        launch.as_nobody = true;
    }
    prepare(launch, path, o);
    // Every descriptor of the runner's is closed in the program: the three
    // it gets are dup2'd copies, which do not keep the flag.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    int master = -1, slave = -1;
    if (o.terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return result;
    }
    if (master >= 0)
        fcntl(master, F_SETFD, FD_CLOEXEC);
    int stdout_fd = -1;
    if (!o.stdout_file.empty()) {
        stdout_fd = open(o.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (stdout_fd < 0) {
            ADD_FAILURE() << o.stdout_file << ": " << std::strerror(errno);
            return result;
        }
    }
    struct termios before {};
    if (master >= 0)
        tcgetattr(master, &before);
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid == 0)
        exec_child(launch, o, in[0], out[1], err[1], slave, stdout_fd);
    if (stdout_fd >= 0)
        close(stdout_fd);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (o.stdout_broken) {
        close(out[0]);
        out[0] = -1;
    }
    if (slave >= 0)
        close(slave);
    set_nonblocking(in[1]);
    set_nonblocking(out[0]);
    set_nonblocking(err[0]);
    if (master >= 0)
        set_nonblocking(master);

    std::size_t written = 0;
    bool typed = !o.terminal;
    std::size_t keys_written = 0;
    int in_fd = in[1];
    if (o.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fd = out[0], err_fd = err[0];
    int master_poll = master;
    long long deadline = now_ms() + o.timeout_ms; // a hung program fails its test only
    char buf[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        if (!typed && (o.type_when.empty() || result.out.find(o.type_when) != std::string::npos) &&
            (!o.when_raw || terminal_raw(master))) {
            ssize_t n = write(master, o.keys.data() + keys_written, o.keys.size() - keys_written);
            if (n > 0)
                keys_written += static_cast<std::size_t>(n);
            typed = keys_written == o.keys.size();
            if (typed && o.signal != 0)
                kill(pid, o.signal);
        }
        struct pollfd p[4];
        int np = 0;
        auto add = [&](int fd, short ev) {
            if (fd >= 0)
                p[np++] = {fd, ev, 0};
        };
        add(out_fd, POLLIN);
        add(err_fd, POLLIN);
        add(in_fd, POLLOUT);
        add(master_poll, POLLIN);
        long long left = deadline - now_ms();
        if (left <= 0) {
            kill(-pid, SIGKILL); // its session's leader's group: the program and all
            kill(pid, SIGKILL);
            ADD_FAILURE() << tool << " timed out";
            break;
        }
        int r = poll(p, np, typed ? static_cast<int>(left) : 10);
        if (r < 0 && errno != EINTR)
            break;
        for (int i = 0; i < np; i++) {
            if (p[i].revents == 0)
                continue;
            int fd = p[i].fd;
            if (fd == in_fd) {
                ssize_t n = write(fd, o.input.data() + written, o.input.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                if (n < 0 || written == o.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            ssize_t n = read(fd, buf, sizeof buf);
            if (fd == master_poll) {
                if (n > 0)
                    result.echoed.append(buf, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EAGAIN)
                    master_poll = -1; // the program's side is closed
                continue;
            }
            if (n > 0) {
                (fd == out_fd ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
                if (fd == out_fd && o.stdout_limit > 0 && result.out.size() >= o.stdout_limit) {
                    result.out.resize(o.stdout_limit);
                    close(out_fd);
                    out_fd = -1;
                }
            } else if (n == 0 || errno != EAGAIN) {
                close(fd);
                (fd == out_fd ? out_fd : err_fd) = -1;
            }
        }
    }
    if (in_fd >= 0)
        close(in_fd);
    if (out_fd >= 0)
        close(out_fd);
    if (err_fd >= 0)
        close(err_fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (master >= 0) {
        struct termios after {};
        tcgetattr(master, &after);
        result.terminal_restored = after.c_lflag == before.c_lflag &&
                                   after.c_iflag == before.c_iflag &&
                                   after.c_cc[VMIN] == before.c_cc[VMIN];
        close(master);
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Wine, started a thousand times, now and then ends a program before its
// first line has run: status 1, and not a byte on either stream (seen about
// once in a thousand starts, more often with others at once). Such a run is
// made again, at most twice; a program that ends so by itself does it each
// time, and the test sees it.
bool lost_at_launch(const Result& r, const Options& o)
{
    return !std::string_view(TOOL_LAUNCHER).empty() && !o.terminal && r.status == 1 &&
           r.out.empty() && r.err.empty();
}

} // namespace

Result run(std::string_view tool, const Options& o)
{
    Result result = run_once(tool, o);
    for (int again = 0; again < 2 && lost_at_launch(result, o); again++)
        result = run_once(tool, o);
    return result;
}

void check(std::string_view tool, const Case& c)
{
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) {
        auto slash = name.rfind('/');
        if (slash != std::string::npos)
            dir.mkdir(name.substr(0, slash));
        dir.write(name, bytes);
    }
    Options o;
    o.args = c.args;
    o.input = c.input;
    o.cwd = dir.path();
    Result r = run(tool, o);
    EXPECT_BYTES(r.out, c.out);
    EXPECT_BYTES(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    for (const auto& [name, bytes] : c.after) {
        EXPECT_TRUE(dir.exists(name)) << name;
        EXPECT_BYTES(dir.read(name), bytes) << name;
    }
}

std::string failing_file()
{
    if (windows_build())
        return "";
    glob_t g;
    if (glob("/sys/devices/*/power/autosuspend_delay_ms", 0, nullptr, &g) != 0)
        return "";
    std::string found;
    for (std::size_t i = 0; i < g.gl_pathc && found.empty(); i++) {
        int fd = open(g.gl_pathv[i], O_RDONLY | O_CLOEXEC);
        struct stat st;
        char byte;
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0 && read(fd, &byte, 1) < 0 &&
            errno == EIO)
            found = g.gl_pathv[i];
        if (fd >= 0)
            close(fd);
    }
    globfree(&g);
    return found;
}

std::string without_rights_unavailable(std::string_view tool)
{
    if (geteuid() != 0)
        return "";
    TempDir place;
    const std::string copy = copy_for_nobody(tool_path(tool), place);
    if (copy.empty())
        return "no copy of " + std::string(tool) + " can be made in " + place.path();
    // The change of user that a run makes, then whether the copy may run.
    pid_t pid = fork();
    if (pid == 0)
        _exit(!become_nobody() ? 2 : access(copy.c_str(), X_OK) != 0 ? 3 : 0);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return "root cannot become the user nobody here";
    if (WEXITSTATUS(status) != 0)
        return "nobody may not run a program from " + place.path();
    return "";
}

std::pair<std::string, int> shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "re");
    if (p == nullptr) {
        ADD_FAILURE() << "popen failed";
        return {out, -1};
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

} // namespace e2e

// What the fuzz targets share: a failed check that stops the run, a file in
// memory that a stream can open by name, and a reader of the fuzz bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sanitizer/common_interface_defs.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

// A finding: the check's text goes out with the sanitizers' report (which
// the fuzzer keeps when it closes the program's standard error) and the run
// aborts, so that the fuzzer saves the input that led to it.
[[noreturn]] inline void fail(const char* what)
{
    std::string summary = std::string("fuzz check failed: ") + what;
    __sanitizer_report_error_summary(summary.c_str());
    std::abort();
}

inline void require(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

// A file that lives in memory for the whole run. Its name under /proc opens
// a new description of it at offset 0, so con::open_stream reads and
// writes it like any file; "w" and "wb" empty it first. Its buffers are
// kept from one input to the next: fresh large ones would cost more than
// the code under test.
class MemFile {
public:
    MemFile() : fd_(memfd_create("fuzz", 0))
    {
        require(fd_ >= 0, "memfd_create");
        name_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemFile() { close(fd_); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    const char* name() const { return name_.c_str(); }
    int fd() const { return fd_; }

    void set(std::string_view bytes) const
    {
        require(ftruncate(fd_, 0) == 0, "ftruncate");
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n =
                pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            require(n > 0, "pwrite");
            done += static_cast<std::size_t>(n);
        }
    }

    // The file's bytes, in a buffer that the next call reuses.
    const std::string& get()
    {
        got_.clear();
        char buf[65536];
        for (;;) {
            ssize_t n = pread(fd_, buf, sizeof buf, static_cast<off_t>(got_.size()));
            require(n >= 0, "pread");
            if (n == 0)
                return got_;
            got_.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    std::string name_;
    std::string got_;
};

// Takes the fuzz bytes from the front: single bytes, texts up to a NUL, and
// the rest. Past the end it gives zeros and empty texts.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : left_(reinterpret_cast<const char*>(data), size)
    {}

    unsigned byte()
    {
        if (left_.empty())
            return 0;
        unsigned b = static_cast<unsigned char>(left_[0]);
        left_.remove_prefix(1);
        return b;
    }
    // A text up to the next NUL, which is taken too; the rest when none.
    std::string text()
    {
        std::size_t at = left_.find('\0');
        std::string r(left_.substr(0, at));
        left_.remove_prefix(at == std::string_view::npos ? left_.size() : at + 1);
        return r;
    }
    std::string_view rest()
    {
        std::string_view r = left_;
        left_ = {};
        return r;
    }

private:
    std::string_view left_;
};

// Piece sizes from 1 to most, the same series for the same seed, so that a
// finding repeats.
class Pieces {
public:
    Pieces(std::uint32_t seed, std::size_t most) : state_(seed | 1), most_(most) {}
    std::size_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return 1 + state_ % most_;
    }

private:
    std::uint32_t state_;
    std::size_t most_;
};

} // namespace fuzz

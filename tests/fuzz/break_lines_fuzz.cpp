// The wrap engine over the fuzz bytes: its output against the plain
// one-byte-at-a-time twin, and what holds whatever the twin says: no byte is
// lost but CRs, the "#" that opens a pass-through line and the spaces that
// a line end replaced; no line but a pass-through line is longer than the
// limit and the one byte that forced a break; every line end is CR LF and
// each was counted on the console.
//
// Bytes: two of the limit, three of where the end of the stream's first
// block falls (or none), then the text.
#include "tools/daverlin/break_lines.h"

#include "fuzz_support.h"
#include "tests/plain/wrap.h"

#include <fcntl.h>
#include <string>

namespace {

// A file read fills the stream's buffer behind its gap in one read.
constexpr std::size_t kFirstFill = con::kStreamBuffer - con::kTextGap;

struct Files {
    fuzz::MemFile in;
    fuzz::MemFile out;
    fuzz::MemFile console; // standard output, which shows the counts
};

Files& files()
{
    static Files* f = [] {
        auto* made = new Files;
        // Standard output is taken over once the fuzzer has set its own
        // descriptors up, and stays so: the counts go to memory.
        fuzz::require(dup2(made->console.fd(), 1) == 1, "dup2 onto standard output");
        return made;
    }();
    return *f;
}

std::string shown(int lines)
{
    std::string s = "        < Line";
    for (int i = 1; i <= lines; i++)
        s += "\r" + std::to_string(i);
    return s;
}

// The checks that do not lean on the twin.
void check_shape(std::string_view input, std::string_view out, int limit)
{
    std::string text; // the input as the engine sees it: CRs go
    for (char c : input)
        if (c != '\r')
            text += c;
    // Every CR and LF of the output is a CR LF pair; the lines between.
    std::size_t line_ends = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < out.size(); i++) {
        if (out[i] == '\r')
            fuzz::require(i + 1 < out.size() && out[i + 1] == '\n', "a CR without its LF");
        if (out[i] != '\n')
            continue;
        fuzz::require(i > 0 && out[i - 1] == '\r', "an LF without its CR");
        std::string_view line(out.data() + start, i - 1 - start);
        if (line.size() > static_cast<std::size_t>(limit) + 1) {
            // Only a pass-through line may be longer: the input holds it
            // behind a "#" and up to an LF or its end.
            std::string pass = "#";
            pass += line;
            bool found = false;
            for (std::size_t at = text.find(pass); at != std::string::npos && !found;
                 at = text.find(pass, at + 1)) {
                std::size_t after = at + pass.size();
                found = after == text.size() || text[after] == '\n';
            }
            fuzz::require(found, "a line longer than the limit and one byte");
        }
        line_ends++;
        start = i + 1;
    }
    // The bytes other than spaces and line ends come through in order; only
    // a "#" may go, one per line at most.
    std::size_t in_spaces = 0, in_lfs = 0, dropped_hashes = 0;
    std::size_t j = 0;
    auto next_kept = [out](std::size_t& k) {
        while (k < out.size() && (out[k] == ' ' || out[k] == '\r' || out[k] == '\n'))
            k++;
    };
    next_kept(j);
    for (char c : text) {
        if (c == ' ') {
            in_spaces++;
        } else if (c == '\n') {
            in_lfs++;
        } else if (j < out.size() && out[j] == c) {
            j++;
            next_kept(j);
        } else {
            fuzz::require(c == '#', "a byte of the input is lost");
            dropped_hashes++;
        }
    }
    fuzz::require(j == out.size(), "the output holds a byte the input has not");
    fuzz::require(dropped_hashes <= line_ends + 1, "more # dropped than lines begun");
    std::size_t out_spaces = 0;
    for (char c : out)
        out_spaces += c == ' ';
    fuzz::require(out_spaces <= in_spaces, "the output holds more spaces than the input");
    fuzz::require(line_ends >= in_lfs, "an LF of the input ends no line");
    fuzz::require(in_spaces - out_spaces <= line_ends - in_lfs,
                  "a space is lost where no line was broken");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes b(data, size);
    unsigned limit_bytes = b.byte() << 8;
    limit_bytes |= b.byte();
    int limit = 1 + static_cast<int>(limit_bytes % daverlin::kHardBound);
    unsigned place = b.byte();
    unsigned at = b.byte();
    at |= b.byte() << 8;
    std::string_view text = b.rest();

    // With place odd, a "#" line fills the first block up to the byte at of
    // the text, so that the block's end falls there. The line passes through
    // whole and leaves the engine as it was at the start.
    static std::string input; // kept: fresh buffers this large cost more than the engine
    input.clear();
    std::size_t lead = 0;
    if (place & 1) {
        lead = kFirstFill - at % (text.size() + 1);
        input += '#';
        input.append(lead - 2, 'x');
        input += '\n';
    }
    input += text;

    Files& f = files();
    f.in.set(input);
    con::Stream& console = con::std_out();
    console.flush();
    fuzz::require(ftruncate(f.console.fd(), 0) == 0 && lseek(1, 0, SEEK_SET) == 0,
                  "empty standard output");
    {
        con::Stream in;
        con::Stream out;
        fuzz::require(con::open_stream(in, f.in.name(), "rb"), "open the input");
        fuzz::require(con::open_stream(out, f.out.name(), "wb"), "open the output");
        daverlin::break_lines(in, out, limit);
        fuzz::require(out.close() == 0, "close the output");
    }
    console.flush();
    const std::string& out = f.out.get();
    std::size_t lead_out = lead; // the lead line's x's and its CR LF
    fuzz::require(out.size() >= lead_out, "the lead line is cut");
    for (std::size_t i = 0; i + 2 < lead_out; i++)
        fuzz::require(out[i] == 'x', "the lead line is changed");
    fuzz::require(lead_out == 0 || out.compare(lead_out - 2, 2, "\r\n") == 0,
                  "the lead line is not ended");
    std::string_view wrapped = std::string_view(out).substr(lead_out);
    int lines;
    fuzz::require(wrapped == plain::wrap_plainly(text, limit, lines),
                  "break_lines differs from the one-byte-at-a-time rules");
    fuzz::require(f.console.get() == shown(lines + (lead > 0 ? 1 : 0)), "the counts shown differ");
    check_shape(text, wrapped, limit);
    return 0;
}

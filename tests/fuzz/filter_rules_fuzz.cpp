// The seven filters' rules over the fuzz bytes, with their arguments from
// the bytes too (glenta's format and step, luvask's width). Each rule is fed
// the input three ways, as the frame does from a stream, one byte at a time
// and in pieces of random sizes, and must give the same output each time;
// and that output must be what the rule gives when applied plainly, a byte
// at a time, as it reads.
//
// Bytes: one that picks the rule; for glenta a format and a step argument,
// for luvask a width argument, each ended by a NUL; then the input.
#include "tools/glenta/numberer.h"
#include "tools/harvow/squeeze.h"
#include "tools/jarnic/line_ends.h"
#include "tools/kelbo/upper.h"
#include "tools/luvask/expand.h"
#include "tools/nembo/lower.h"
#include "tools/oskrat/clean.h"

#include "filters/filter.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Padding past this many columns makes runs too long to be worth it; such
// widths and formats are left out.
constexpr std::int64_t kWidest = 4096;

struct Files {
    fuzz::MemFile in;
    fuzz::MemFile out;
};

Files& files()
{
    static Files f;
    return f;
}

// The frame's copy loop, with the input in pieces of the given sizes.
template <class Rule, class Sizes>
std::string feed(Rule& rule, std::string_view input, Sizes sizes)
{
    con::Stream out;
    fuzz::require(con::open_stream(out, files().out.name(), "wb"), "open the output");
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    static std::array<unsigned char, filters::kScratch> scratch;
    for (std::size_t i = 0; i < input.size();) {
        std::size_t n = std::min({sizes(), input.size() - i, con::kStreamBuffer});
        bool more = rule.take(std::span(p + i, n), scratch, out);
        i += n;
        if (!more)
            break;
    }
    rule.finish(out);
    fuzz::require(out.close() == 0, "close the output");
    return files().out.get();
}

// The frame itself, from a file read in binary mode: blocks as the stream
// hands them out.
template <class Rule>
std::string copy(Rule& rule)
{
    con::Stream in;
    con::Stream out;
    fuzz::require(con::open_stream(in, files().in.name(), "rb"), "open the input");
    fuzz::require(con::open_stream(out, files().out.name(), "wb"), "open the output");
    filters::copy_stream(in, out, rule);
    fuzz::require(out.close() == 0, "close the output");
    return files().out.get();
}

// Runs the rule that make() gives afresh each time three ways and holds
// every output against the plain one.
template <class Make>
void check(Make make, std::string_view input, const std::string& plain, std::uint32_t seed)
{
    if (input.size() > con::kStreamBuffer)
        return;
    files().in.set(input);
    auto whole = make();
    fuzz::require(copy(*whole) == plain, "the rule over whole blocks differs from its plain form");
    auto bytes = make();
    fuzz::require(feed(*bytes, input, [] { return std::size_t{1}; }) == plain,
                  "the rule a byte at a time differs from its plain form");
    auto pieces = make();
    fuzz::Pieces sizes(seed, 64);
    fuzz::require(feed(*pieces, input, [&sizes] { return sizes.next(); }) == plain,
                  "the rule in pieces differs from its plain form");
}

// The plain forms, each a byte at a time as the rule reads.

std::string upper_plainly(std::string_view in)
{
    std::string r;
    for (char c : in)
        r += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return r;
}

std::string lower_plainly(std::string_view in)
{
    std::string r;
    for (char c : in)
        r += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return r;
}

std::string squeeze_plainly(std::string_view in)
{
    std::string r;
    char last = 0, before = 0;
    for (char c : in) {
        if (c == '\r' || (c == '\n' && last == '\n' && before == '\n'))
            continue;
        r += c;
        before = last;
        last = c;
    }
    return r;
}

std::string line_ends_plainly(std::string_view in)
{
    std::string r;
    char previous = 0;
    for (char c : in) {
        if (previous == '\r' && c != '\n')
            r += '\n';
        if (c != '\r')
            r += c;
        previous = c;
    }
    if (previous == '\r')
        r += '\n';
    return r;
}

std::string expand_plainly(std::string_view in, std::int64_t width)
{
    std::string r;
    std::int64_t left = width;
    for (char c : in) {
        if (c == '\n') {
            left = width;
            r += c;
        } else if (c == '\t') {
            r.append(static_cast<std::size_t>(left), ' ');
            left = width;
        } else {
            if (--left == 0)
                left = width;
            r += c;
        }
    }
    return r;
}

std::string clean_plainly(std::string_view in)
{
    std::string r;
    unsigned previous = 0;
    for (char c : in) {
        unsigned byte = static_cast<unsigned char>(c);
        if (byte == 26)
            break;
        unsigned v = byte & 127;
        if (v == ' ' && previous == ' ')
            continue;
        if (v >= 32 || v == '\n' || v == '\t')
            r += static_cast<char>(v);
        previous = v;
    }
    return r;
}

// The number through the format by printf itself, which the format's shape
// makes safe: one conversion of one int, or of one long with "l".
std::string printed(const std::string& format, const glenta::Format& f, std::int32_t n)
{
    bool is_long = f.converts && f.after.data()[-2] == 'l';
    bool is_signed = f.conversion == 'd' || f.conversion == 'i';
    auto print = [&](char* buf, std::size_t size) {
        if (!f.converts)
            return std::snprintf(buf, size, format.c_str(), 0);
        if (is_long && is_signed)
            return std::snprintf(buf, size, format.c_str(), static_cast<long>(n));
        if (is_long)
            return std::snprintf(buf, size, format.c_str(),
                                 static_cast<unsigned long>(static_cast<std::uint32_t>(n)));
        if (is_signed)
            return std::snprintf(buf, size, format.c_str(), n);
        return std::snprintf(buf, size, format.c_str(), static_cast<std::uint32_t>(n));
    };
    int len = print(nullptr, 0);
    fuzz::require(len >= 0, "snprintf");
    std::string r(static_cast<std::size_t>(len) + 1, '\0');
    print(r.data(), r.size());
    r.pop_back();
    return r;
}

std::string number_plainly(std::string_view in, const std::string& format, const glenta::Format& f,
                           std::int32_t step)
{
    std::string r;
    std::uint32_t number = 0;
    bool line_start = true;
    for (char c : in) {
        if (line_start) {
            number += static_cast<std::uint32_t>(step);
            r += printed(format, f, static_cast<std::int32_t>(number));
            line_start = false;
        }
        line_start = c == '\n';
        r += c;
    }
    return r;
}

void check_glenta(fuzz::Bytes& b)
{
    std::string format_arg = b.text();
    std::string step_arg = b.text();
    std::string_view input = b.rest();
    // As glenta takes its arguments: "%" a format, 1 to 9 a step.
    std::string format_text(glenta::kDefaultFormat);
    if (format_arg[0] == '%')
        format_text = format_arg;
    std::int32_t step = 1;
    if (step_arg[0] >= '1' && step_arg[0] <= '9')
        step = filters::leading_number(step_arg.c_str());
    glenta::Format format;
    if (!glenta::parse_format(format_text, format)) {
        format_text = glenta::kDefaultFormat;
        glenta::parse_format(format_text, format);
    }
    if (format.width > kWidest || format.precision > kWidest)
        return;
    std::string plain = number_plainly(input, format_text, format, step);
    check(
        [&] {
            return std::make_unique<glenta::Numberer>(glenta::Numberer{format, step});
        },
        input, plain, step);
}

void check_luvask(fuzz::Bytes& b)
{
    std::string width_arg = b.text();
    std::string_view input = b.rest();
    std::int32_t width = 8;
    if (width_arg[0] >= '1' && width_arg[0] <= '9')
        width = filters::leading_number(width_arg.c_str());
    if (width > kWidest)
        return;
    check(
        [&] {
            return std::make_unique<luvask::Expand>(luvask::Expand{width, width});
        },
        input, expand_plainly(input, width), static_cast<std::uint32_t>(width));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes b(data, size);
    unsigned rule = b.byte() % 7;
    if (rule == 0) {
        check_glenta(b);
        return 0;
    }
    if (rule == 1) {
        check_luvask(b);
        return 0;
    }
    std::string_view input = b.rest();
    auto seed = static_cast<std::uint32_t>(input.size());
    switch (rule) {
    case 2:
        check([] { return std::make_unique<harvow::Squeeze>(); }, input, squeeze_plainly(input),
              seed);
        break;
    case 3:
        check([] { return std::make_unique<jarnic::LineEnds>(); }, input, line_ends_plainly(input),
              seed);
        break;
    case 4:
        check([] { return std::make_unique<kelbo::Upper>(); }, input, upper_plainly(input), seed);
        break;
    case 5:
        check([] { return std::make_unique<nembo::Lower>(); }, input, lower_plainly(input), seed);
        break;
    default:
        check([] { return std::make_unique<oskrat::Clean>(); }, input, clean_plainly(input), seed);
        break;
    }
    return 0;
}

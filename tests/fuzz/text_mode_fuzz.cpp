// Text mode over the fuzz bytes: the block decoder against the plain rule;
// a stream's reading, by bytes, blocks, lines or peeks, where the end of its
// buffer falls inside the bytes; and writing then reading back, which gives
// back any text without Ctrl-Z (CRs included: a CR of the text is never
// followed by an LF of the text once written).
//
// Bytes: two of where the buffer's end falls, one of how to read, then the
// text.
#include "console/stream.h"

#include "fuzz_support.h"
#include "tests/plain/text_mode.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A file read fills the buffer behind its gap in one read: the first block
// ends after this many bytes of the file.
constexpr std::size_t kFirstFill = con::kStreamBuffer - con::kTextGap;

// The buffers are kept from one input to the next: fresh ones of this size
// would cost more than the code under test.
fuzz::MemFile file;
std::string bytes; // what the file holds
std::string got;   // what was read back

void check_decode_block(std::string_view text)
{
    std::string buf(con::kTextGap, '#');
    buf += text;
    auto* block = reinterpret_cast<unsigned char*>(buf.data()) + con::kTextGap;
    bool held = false, stop = false, plain_held, plain_stop;
    std::span<unsigned char> out = con::decode_text(block, text.size(), held, stop);
    std::string want = plain::decode_plainly(text, plain_held, plain_stop);
    fuzz::require(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()) == want,
                  "decode_text differs from the plain rule");
    fuzz::require(held == plain_held && stop == plain_stop,
                  "decode_text's held CR or stop differs from the plain rule");
}

// Reads the whole stream into got in the way how says; pieces come from
// seed.
void read_back(con::Stream& s, unsigned how, std::uint32_t seed)
{
    got.clear();
    fuzz::Pieces pieces(seed, 300);
    switch (how % 4) {
    case 0:
        for (int c; (c = s.get()) != con::kEof;)
            got += static_cast<char>(c);
        break;
    case 1:
        for (;;) {
            unsigned char buf[300];
            std::size_t want = pieces.next();
            std::size_t n = s.read({buf, want});
            got.append(reinterpret_cast<const char*>(buf), n);
            if (n < want)
                break;
        }
        fuzz::require(s.get() == con::kEof, "a short read() before the end");
        break;
    case 2:
        for (;;) {
            char buf[301];
            std::size_t room = pieces.next() + 1;
            std::size_t n = s.read_line({buf, room});
            if (n == 0)
                break;
            fuzz::require(n < room && buf[n] == '\0', "read_line past its room");
            const char* lf = static_cast<const char*>(std::memchr(buf, '\n', n));
            fuzz::require(lf == nullptr || lf == buf + n - 1, "read_line went past an LF");
            if (lf == nullptr && n < room - 1)
                fuzz::require(s.peek().empty(), "read_line stopped short of its room");
            got.append(buf, n);
        }
        break;
    default:
        for (;;) {
            std::span<const unsigned char> have = s.peek();
            if (have.empty())
                break;
            std::size_t n = std::min(have.size(), pieces.next());
            got.append(reinterpret_cast<const char*>(have.data()), n);
            s.skip(n);
        }
        break;
    }
}

// True when got is the first lead bytes of the file's and then tail.
bool got_is(std::size_t lead, std::string_view tail)
{
    return got.size() == lead + tail.size() && std::memcmp(got.data(), bytes.data(), lead) == 0 &&
           std::string_view(got).substr(lead) == tail;
}

// The text placed so that the first fill ends at its byte at.
void check_read(std::string_view text, std::size_t at, unsigned how)
{
    std::size_t lead = kFirstFill - at;
    bytes.assign(lead, 'x');
    bytes += text;
    file.set(bytes);
    bool binary = how & 4;
    con::Stream s;
    fuzz::require(con::open_stream(s, file.name(), binary ? "rb" : "r"), "open to read");
    read_back(s, how, static_cast<std::uint32_t>(text.size() * 31 + at));
    s.close();
    fuzz::require(got_is(lead, binary ? std::string(text) : plain::read_text(text)),
                  "a stream read differs from the plain rule");
}

// Text without Ctrl-Z, written in pieces so that the buffer's end falls at
// its byte at, leaves with each LF as CR LF and reads back as it was.
void check_round_trip(std::string_view text, std::size_t at, unsigned how)
{
    std::string clean;
    for (char c : text)
        if (c != 26)
            clean += c;
    std::size_t lead = con::kStreamBuffer - std::min(at, clean.size());
    bytes.assign(lead, 'y');
    {
        con::Stream s;
        fuzz::require(con::open_stream(s, file.name(), "w"), "open to write");
        s.write(bytes);
        fuzz::Pieces pieces(static_cast<std::uint32_t>(at * 7 + clean.size()), 100);
        for (std::size_t i = 0; i < clean.size();) {
            std::size_t n = std::min(pieces.next(), clean.size() - i);
            if (how & 8) {
                for (std::size_t k = i; k < i + n; k++)
                    s.put(static_cast<unsigned char>(clean[k]));
            } else {
                s.write(std::string_view(clean).substr(i, n));
            }
            i += n;
        }
        fuzz::require(s.close() == 0, "close after writing");
    }
    const std::string& written = file.get();
    std::string encoded = plain::encode_text(clean);
    fuzz::require(written.size() == lead + encoded.size() && written.compare(0, lead, bytes) == 0 &&
                      std::string_view(written).substr(lead) == encoded,
                  "text mode output differs from LF as CR LF");
    con::Stream s;
    fuzz::require(con::open_stream(s, file.name(), "r"), "open to read back");
    read_back(s, how, static_cast<std::uint32_t>(at));
    fuzz::require(got_is(lead, clean), "text written and read back differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes b(data, size);
    unsigned at = b.byte();
    at |= b.byte() << 8;
    unsigned how = b.byte();
    std::string_view text = b.rest();
    check_decode_block(text);
    check_read(text, at % (text.size() + 1), how);
    check_round_trip(text, at % (text.size() + 1), how);
    return 0;
}

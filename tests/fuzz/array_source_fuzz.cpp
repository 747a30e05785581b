// pimbor's writer over the fuzz bytes: the array name made from a name in
// the bytes, and the source text of the bytes under a declared length that
// is theirs, shorter or longer. The text must be the one that the element
// table gives, written through text mode, and the verdict must say how the
// bytes met the length.
//
// Bytes: one of how the length is declared, one of by how much it differs,
// one of the size of the name's buffer, the name up to a NUL, then the bytes.
#include "tools/pimbor/array_source.h"

#include "console/path_limits.h"

#include "fuzz_support.h"
#include "tests/plain/text_mode.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string array_name_plainly(std::string_view name, std::size_t room)
{
    std::string r;
    // A name that would be empty or begin with a digit gets a "_" first.
    if (room > 1 && (name.empty() || name[0] == '.' || (name[0] >= '0' && name[0] <= '9')))
        r = "_";
    for (char c : name) {
        if (c == '.' || r.size() + 1 >= room)
            break;
        char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        bool keep = (lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'z');
        r += keep ? lower : '_';
    }
    return r;
}

// The text as the table says: the header, then each element with a row
// break before every eighth, closed by "};" after element length - 1; a
// text that runs out of bytes first stops after the last of them.
std::string source_plainly(std::string_view bytes, std::int64_t length, const std::string& name)
{
    char header[64];
    std::snprintf(header, sizeof header, "[%lld] ={", static_cast<long long>(length));
    std::string r = "unsigned char " + name + header;
    if (length == 0)
        return r + "\n};";
    std::int64_t n = std::min<std::int64_t>(length, static_cast<std::int64_t>(bytes.size()));
    for (std::int64_t i = 0; i < n; i++) {
        char element[8];
        std::snprintf(element, sizeof element, "0x%02X%s", static_cast<unsigned char>(bytes[i]),
                      i == length - 1 ? "};" : ", ");
        if (i % 8 == 0)
            r += '\n';
        r += element;
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes b(data, size);
    unsigned how = b.byte() % 3;
    unsigned by = b.byte();
    std::size_t room = b.byte() % 32;
    std::string name = b.text();
    std::string_view bytes = b.rest();

    // The name into a buffer of 1 to 31 bytes, or one as long as a path.
    std::vector<char> buf(room == 0 ? con::kPathMax + 1 : room, '#');
    pimbor::make_array_name(name.c_str(), buf);
    fuzz::require(std::string(buf.data()) == array_name_plainly(name.c_str(), buf.size()),
                  "make_array_name differs from its rule");

    auto have = static_cast<std::int64_t>(bytes.size());
    std::int64_t length = have;
    pimbor::Written verdict = pimbor::Written::whole;
    if (how == 1 && have > 0) {
        length = have - 1 - static_cast<std::int64_t>(by) % have;
        verdict = pimbor::Written::longer;
    } else if (how == 2) {
        length = have + 1 + by;
        verdict = pimbor::Written::early_end;
    }

    static fuzz::MemFile in_file;
    static fuzz::MemFile out_file;
    in_file.set(bytes);
    {
        con::Stream in;
        con::Stream out;
        fuzz::require(con::open_stream(in, in_file.name(), "rb"), "open the input");
        fuzz::require(con::open_stream(out, out_file.name(), "w"), "open the output");
        fuzz::require(pimbor::write_array(in, length, buf.data(), out) == verdict,
                      "write_array's verdict is wrong");
        fuzz::require(out.close() == 0, "close the output");
    }
    fuzz::require(out_file.get() == plain::encode_text(source_plainly(bytes, length, buf.data())),
                  "the source text differs from the element table");
    return 0;
}

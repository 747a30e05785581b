// Text mode as plainly as it reads, a byte at a time: the twin that the
// block decoder and the streams are held against.
#pragma once

#include <string>
#include <string_view>

namespace plain {

// Decodes one block: CR LF becomes LF, a lone CR stays, Ctrl-Z and all after
// it go (stop). A CR at the very end is held back (held), since its next
// byte decides it.
inline std::string decode_plainly(std::string_view bytes, bool& held, bool& stop)
{
    std::string r;
    held = stop = false;
    for (std::size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == 26) {
            stop = true;
            return r;
        }
        if (bytes[i] == '\r' && i + 1 == bytes.size()) {
            held = true;
            return r;
        }
        if (bytes[i] == '\r' && bytes[i + 1] == '\n')
            continue;
        r += bytes[i];
    }
    return r;
}

// A whole input read in text mode: as one block, with a CR at its end lone.
inline std::string read_text(std::string_view bytes)
{
    bool held, stop;
    std::string r = decode_plainly(bytes, held, stop);
    if (held)
        r += '\r';
    return r;
}

// Text mode output: each LF leaves as CR LF.
inline std::string encode_text(std::string_view bytes)
{
    std::string r;
    for (char c : bytes) {
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

} // namespace plain

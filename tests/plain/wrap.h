// The wrap engine's rules one byte at a time, as plainly as they read: the
// twin that break_lines is held against, wherever its input's blocks end.
#pragma once

#include <string>
#include <string_view>

namespace plain {

// The wrapped text of input at limit; lines is set to the line ends written.
inline std::string wrap_plainly(std::string_view input, int limit, int& lines)
{
    std::string out;
    std::string line;
    int brk = -1;
    bool passing = false;
    lines = 0;
    auto close = [&](char c) {
        out += line;
        if (c != ' ' && c != '\n')
            out += c;
        out += "\r\n";
        lines++;
        line.clear();
        brk = -1;
    };
    for (char c : input) {
        int pos = static_cast<int>(line.size());
        if (c == '\r')
            continue;
        if (passing) {
            if (c == '\n') {
                out += "\r\n";
                lines++;
                passing = false;
            } else {
                out += c;
            }
        } else if (pos == 0 && c == '#') {
            passing = true;
        } else if (c == '\n' || (c == ' ' && pos >= limit) || pos >= 2047) {
            close(c);
        } else if (pos < limit || brk >= 1) {
            if (c == ' ')
                brk = pos;
            line += c;
            if (pos + 1 > limit && brk >= 1) {
                out += line.substr(0, brk) + "\r\n";
                lines++;
                line.erase(0, brk + 1);
                std::size_t space = line.rfind(' ');
                brk = space == std::string::npos ? -1 : static_cast<int>(space);
            }
        } else {
            close(c);
        }
    }
    if (!line.empty())
        close('\n');
    return out;
}

} // namespace plain

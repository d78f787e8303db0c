// The lines of a file as the platform's stream reads them in binary mode, written here from its
// rules so that the tests and the fuzz targets can hold the line reader to them: a line is read
// in chunks of 128 units, a chunk ends after the first LF, the line goes on only after a full
// chunk, and a zero unit ends the line's text and drops the rest of its chunk. Wide files are
// UTF-16LE: a last odd byte cannot make a unit, and the read that runs into it drops it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace folion::test {

template <typename Unit>
struct ChunkedLine {
    std::basic_string<Unit> text;  // as read, its line end still in it
    std::size_t end;               // the byte offset just past the line
};

// The lines of `units`, one read after another until the end; `unitBytes` is the size of a
// unit in the file, `oddByte` whether one more byte follows the units.
template <typename Unit>
std::vector<ChunkedLine<Unit>> ChunkedLines(std::basic_string_view<Unit> units,
                                            std::size_t unitBytes = 1, bool oddByte = false) {
    constexpr std::size_t kChunk = 128;
    std::vector<ChunkedLine<Unit>> lines;
    std::size_t next = 0;
    std::size_t dropped = 0;  // the odd byte, once read
    while (next < units.size() || dropped < (oddByte ? 1 : 0)) {
        ChunkedLine<Unit> line;
        for (;;) {
            std::size_t chunk = 0;
            while (chunk < kChunk) {
                if (next + chunk == units.size()) {
                    dropped = oddByte ? 1 : 0;
                    break;
                }
                if (units[next + chunk++] == Unit('\n')) break;
            }
            std::basic_string_view<Unit> read = units.substr(next, chunk);
            next += chunk;
            std::size_t zero = read.find(Unit(0));
            line.text += read.substr(0, zero);
            if (chunk < kChunk || zero != read.npos || read.back() == Unit('\n')) break;
        }
        line.end = next * unitBytes + dropped;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace folion::test

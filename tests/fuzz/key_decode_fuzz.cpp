// The key decoder over the fuzz bytes as what a terminal sends: the keys it
// gives must not depend on how the bytes arrive, all at once or in pieces;
// every byte is taken once; a lead code never stands alone; a plain key is
// the byte itself.
//
// Bytes: one that seeds the sizes of the pieces, then the terminal's bytes.
#include "console/key_decode.h"

#include "fuzz_support.h"

#include <string>
#include <vector>

namespace {

// As the console's reader does: bytes wait in a queue until the decoder
// takes them; while a sequence is unfinished and more bytes are on the way,
// it waits for them; when no more come, what is left is taken as it stands.
// The result is the codes that key reads would give; a sequence that names
// no key gives none, in as many calls as it takes.
std::vector<int> decode(std::string_view bytes, fuzz::Pieces* pieces)
{
    std::vector<int> keys;
    std::string pending;
    bool inside = false;
    std::size_t next = 0;
    for (;;) {
        if (next < bytes.size()) {
            std::size_t n = pieces != nullptr ? pieces->next() : bytes.size();
            n = std::min(n, bytes.size() - next);
            pending.append(bytes.substr(next, n));
            next += n;
        }
        bool complete = next == bytes.size();
        while (!pending.empty()) {
            std::span<const unsigned char> queue{
                reinterpret_cast<const unsigned char*>(pending.data()), pending.size()};
            con::KeyCodes key;
            std::size_t used = con::decode_key(queue, false, key, inside);
            if (used == 0 && complete) {
                used = con::decode_key(queue, true, key, inside);
                fuzz::require(used > 0, "no byte taken at the end of the input");
            }
            if (used == 0)
                break;
            fuzz::require(used <= pending.size(), "more bytes taken than there are");
            fuzz::require(key.count >= 0 && key.count <= 2, "a key of more than two codes");
            if (key.count == 1) {
                fuzz::require(key.code[0] == static_cast<unsigned char>(pending[0]),
                              "a plain key that is not its byte");
                fuzz::require(used == 1, "a plain key took several bytes");
                fuzz::require(key.code[0] != 0, "a lead code 0 alone");
            }
            if (key.count == 2)
                fuzz::require(key.code[0] == 0 || key.code[0] == 224,
                              "an extended key without a lead code 0 or 224");
            for (int i = 0; i < key.count; i++)
                keys.push_back(key.code[i]);
            pending.erase(0, used);
        }
        if (complete)
            return keys;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Bytes b(data, size);
    unsigned seed = b.byte();
    std::string_view bytes = b.rest();
    fuzz::Pieces pieces(seed, 1 + seed % 20);
    fuzz::require(decode(bytes, nullptr) == decode(bytes, &pieces),
                  "the keys depend on how the bytes arrive");
    return 0;
}

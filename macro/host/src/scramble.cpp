// Each text byte is stored XOR the key and a mask; after the bytes whose
// position passes the key test a fresh random key byte follows (masked),
// and the bytes after it use that key.  Both directions apply the same
// test to the position in the text, never to the position in the file.
#include "scramble.h"

#include <cstdint>
#include <random>

namespace vtbas {
namespace {

constexpr uint8_t kMask = 0x5A;
constexpr uint8_t kStartKey = 0xA7;
constexpr int kP = 7, kQ = 3, kR = 11;

bool keyFollows(long i)
{
    return (i % kP + i - kQ) % kR == 0;
}

} // namespace

std::string scramble(const std::string& text, unsigned seed)
{
    std::minstd_rand random(seed ? seed : 1);
    std::string out;
    out.reserve(text.size() * 2);
    uint8_t key = kStartKey;
    for (size_t i = 0; i < text.size(); ++i) {
        out += static_cast<char>(static_cast<uint8_t>(text[i]) ^ key ^ kMask);
        const auto x = static_cast<uint8_t>(random());
        if (keyFollows(static_cast<long>(i))) {
            key = x;
            out += static_cast<char>(x ^ kMask);
        }
    }
    return out;
}

std::string unscramble(const std::string& data)
{
    std::string out;
    out.reserve(data.size());
    uint8_t key = kStartKey;
    long i = 0;
    for (size_t j = 0; j < data.size(); ++j, ++i) {
        out += static_cast<char>(static_cast<uint8_t>(data[j]) ^ key ^ kMask);
        if (keyFollows(i)) {
            // A key byte must follow; stored bytes that end here end the
            // text (the writer never leaves them so).
            if (j + 1 >= data.size())
                break;
            key = static_cast<uint8_t>(static_cast<uint8_t>(data[++j]) ^ kMask);
        }
    }
    return out;
}

} // namespace vtbas

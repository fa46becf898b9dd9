// The room behind a caller's buffer.  A macro calls the commands through
// Declare statements that carry no size, but the macro engine knows the
// size of every array, string and variable it passes and tells it while
// the command runs; a caller in C tells nothing, and its buffers are
// trusted to be as large as the command's description says.
#pragma once

#include "vtmcall32.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtmcall {

// Bytes the caller may have written at p; -1 when nobody says.
int64_t callerCapacity(const void* p);

// False when the caller's buffer at p is known to hold fewer than n bytes.
inline bool callerHolds(const void* p, size_t n)
{
    const int64_t room = callerCapacity(p);
    return room < 0 || static_cast<uint64_t>(room) >= n;
}

// The macro's array behind an argument, kept for later calls: an id, 0
// when the caller is no macro or p no array of it.  Writing copies bytes
// behind the kept address into the array as it is then (false when they do
// not lie in it); release lets the array go.
uint32_t keepCallerArray(const void* p);
bool writeKeptArray(uint32_t id, size_t offset, const void* data, size_t size);
void releaseKeptArray(uint32_t id);

// Copies text and its terminator into the caller's buffer when they fit
// there (and into at most `limit` bytes in all); MCR_DOES_NOT_FIT, writing
// nothing, when the caller's buffer is known to be smaller.
LONG putCallerText(char* destination, const std::string& text, size_t limit);

// Texts a command writes for callers whose buffers are known to be smaller
// than the command's room: the command writes into buffers of full size
// here, and each text goes to its caller only if it fits there.
class CallerTexts {
public:
    // Where the command writes the text meant for p (size bytes with the
    // NUL): p itself when its buffer has that room or is not known, else a
    // buffer of this holding the caller's text, as the caller's own buffer
    // would (a command that reads it finds it, one that writes nothing
    // gives it back as it went).
    char* substitute(char* p, size_t size);
    // result; MCR_DOES_NOT_FIT (and nothing written) when a text does not fit
    // its caller's buffer and the command succeeded.  After a failure
    // (result below 0) nothing is written.
    LONG deliver(LONG result);

private:
    struct Copy {
        char* caller;
        size_t room;
        size_t size;
        std::unique_ptr<char[]> buffer;
    };
    std::vector<Copy> m_copies;
};

} // namespace vtmcall

// The encoded macro file form: the macro text through the host's own
// scrambler, which reads it back byte for byte.
#pragma once

#include <string>

namespace vtbas {

std::string scramble(const std::string& text, unsigned seed);
std::string unscramble(const std::string& data);

} // namespace vtbas

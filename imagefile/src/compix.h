// Palette files whose palette is the pseudo-colour table of a grey image:
// this library's own (a grey image with a pseudo-colour table saved in a
// format of palette images), those of COMPIX cameras, and files that carry
// the table in tag 40010 beside their palette.
#pragma once

#include "corffl.h"

#include <cstdint>

namespace stdfile {

// Whether the open palette file is a grey image whose palette is a
// pseudo-colour table: a palette of more than 8 bits a sample; a file with
// the marker tag 40000 (SHORT, declared by the saver without data); a
// COMPIX 6000 (tag 271 "COMPIX", tag 272 "6000"); otherwise a file whose
// tag 40010 (768 BYTE, R,G,B triples) can be read, which then replaces
// `palette`.  The loader loads such a file as grey and keeps the palette
// as the image's pseudo-colour table.
bool isCompixPalette(CorFflFile& file, uint8_t palette[768]);

} // namespace stdfile

// What the contrast tool's dialog tests do as the user: a number typed
// into a numeric field, a button clicked; and the ramp image, its levels
// and the pseudo-colour table they compare.
#pragma once

#include "lut_fixture.h"

#include "ksedit.h"
#include "pctable.h"

#include "corimg.h"

#include <vtsys/winuser.h>

#include <cstdint>
#include <vector>

namespace lutdialoginput {

// Every level of an 8-bit image once, 0 to 255.
inline std::vector<uint8_t> rampBytes()
{
    std::vector<uint8_t> v(256);
    for (int i = 0; i < 256; ++i)
        v[size_t(i)] = uint8_t(i);
    return v;
}

// A 16 x 16 grey image of the ramp's levels (pixel (x, y) = 16 y + x) in
// a window of its own.
inline CORIMG ramp()
{
    const CORIMG image = CorImgCreateEx(16, 16, 1, IMC_GRAY, 0);
    luttest::setFrameBytes(image, 0, rampBytes());
    EXPECT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
    vtsys::harness::pumpPending();
    return image;
}

// The image's pseudo-colour table (256 red, green, blue triples), or empty.
inline std::vector<uint8_t> pseudoTable(CORIMG image)
{
    const uint8_t* t = vtlut::ImagePseudoTable(image);
    return t ? std::vector<uint8_t>(t, t + 768) : std::vector<uint8_t>();
}

// Gives the image a pseudo-colour table of its own (entry i is 7 i mod
// 251): that table as the image then holds it, empty when it could not be
// given.
inline std::vector<uint8_t> givePseudoColour(HWND frame, CORIMG image)
{
    uint8_t* table = vtlut::NewPseudoTable();
    if (!table)
        return {};
    for (int i = 0; i < 768; ++i)
        table[i] = uint8_t((i * 7) % 251);
    if (!vtlut::SetImagePseudoTable(frame, table, image, 10))
        return {};
    return pseudoTable(image);
}

// Types a number into a numeric field of the dialog and ends the typing.
inline void type(HWND dialog, int id, double value)
{
    KseSetValue(dialog, id, value);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline void click(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

} // namespace lutdialoginput

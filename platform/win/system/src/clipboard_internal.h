// What the clipboard's carriers (the screen backend's bridge to the
// desktop, the session clipboard of headless processes) need of the
// clipboard store in clipboard.cpp.
//
// Registered formats travel between processes by name, never by number:
// each process numbers its names in the order it registers them.  A
// carrier offers a registered format it receives only when this process
// registered that name itself (a program that pastes a format registers
// it first), so another process cannot fill this process's table of names.
#pragma once

#include "vtsys/wintypes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vtsys::clipboard {

// The longest name a registered format may have (the Win32 bound).
constexpr size_t kMaxFormatName = 255;
// The most bytes one format may bring from another process.
constexpr size_t kMaxCarriedBytes = size_t {256} << 20;

// The registered format of `name` (compared without regard to case) when
// this process registered it, else 0.
VTSYS_API UINT findRegisteredFormat(std::string_view name);
// The name of a registered format, "" for a format that is not one.
VTSYS_API std::string registeredFormatName(UINT format);

// Whether bytes received under a standard format are what its readers
// rely on: texts end with their terminator inside the block, bitmaps are
// whole packed bitmaps.  Registered formats are their owners' to check.
VTSYS_API bool receivedBlockIsSound(UINT format, const unsigned char* data, size_t size);

} // namespace vtsys::clipboard

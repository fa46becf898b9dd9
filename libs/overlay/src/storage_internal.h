// Reading archived objects from bytes that nobody vouches for: the stored
// overlay of a file or workspace and the object list of the clipboard.
//
//   CObject* object = nullptr;
//   std::string why;
//   if (!ksovr::readArchivedObject(bytes.data(), bytes.size(), RUNTIME_CLASS(CkGraphOverlay), object, why))
//       tell(user, "... cannot be read: " + why);   // object is null, nothing leaked
//
// Why here: the storage functions, the paste command, the tests and the
// fuzz targets read the same bytes the same way, and every failure is said
// in words a user can act on.  These are exported for the tests and fuzz
// targets of the library only; tools call the Pfx functions and the overlay.
#ifndef KSOVR50_STORAGE_INTERNAL_H
#define KSOVR50_STORAGE_INTERNAL_H

#include "ksovr50/graphovr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ksovr {

// The stored block of a workspace stream or file tag is at most this large
// (a forged size must not make the reader allocate gigabytes).
constexpr size_t kMaxStoredBlock = 256u << 20;

// The words for an archive failure ("the stored data end early", ...).
KSOVR_API std::string archiveFailureText(int cause);

// One object of class `cls` (or derived) from an archive.  True with the
// object, which then belongs to the caller; false with object null and the
// reason in `why`.
KSOVR_API bool readArchivedObject(
    const uint8_t* data, size_t size, const CRuntimeClass* cls, CObject*& object, std::string& why);

// The clipboard block: a count, then that many CkGraphObj objects.  True
// with the objects (the caller's from then on); false with `objects` empty,
// everything read deleted, and the reason in `why`.
KSOVR_API bool readClipboardBlock(
    const uint8_t* data, size_t size, std::vector<CkGraphObj*>& objects, std::string& why);
// The block of these objects (each once, in order).
KSOVR_API std::vector<uint8_t> writeClipboardBlock(const std::vector<CkGraphObj*>& objects);

// Shows a failure to the user over `window`, or on the error output when
// there is no window or a macro runs unattended.
void tellUser(HWND window, const std::string& title, const std::string& text);

} // namespace ksovr

#endif

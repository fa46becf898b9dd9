// Overlays stored with images, and burnt into their pixels.
//
//   // answering tool event 2018 (TE_DOC_FILE_IO) for a workspace:
//   if (io->writing)
//       PfxWriteObjectToFile(kind, io, 40101, kMyImageTag);
//   else
//       PfxReadObjectFromFile(kind, io, 40101, kMyImageTag, object, RUNTIME_CLASS(CkGraphOverlay));
//
// Why it looks like this: a tool attaches its overlay to the image as
// tagged data; the file library raises the document-file event while it
// writes or reads a workspace (kind 1: a stream named "StorageID=%d") or a
// TIFF-family file (kind 2: a private tag of that number), and these store
// the attached object as one archived object there and bring it back.
// Every failure answers FALSE; nothing read is trusted.
#ifndef KSOVR50_OVRSTORAGE_H
#define KSOVR50_OVRSTORAGE_H

#include "ksovr50/graphovr.h"

struct DOCFILEIO;

KSOVR_API void PfxGenStorageName(CString& name, UINT storageId);
KSOVR_API BOOL PfxWriteObjectToFile(int kind, DOCFILEIO* io, UINT storageId, int imageTag);
KSOVR_API BOOL PfxReadObjectFromFile(
    int kind, DOCFILEIO* io, UINT storageId, int imageTag, CObject*& object, const CRuntimeClass* cls);
// Renders the visible objects into the image's pixels, then removes the
// ordinary objects (their defaults stay).
KSOVR_API BOOL PfxDoBurnOverlay(int image, CkGraphOverlay* overlay);

#endif

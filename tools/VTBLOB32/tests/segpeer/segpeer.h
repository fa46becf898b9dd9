// A stand-in of the segmentation tool VTSEG32 for the Count/Size tool's
// in-process tests: the three exports the tool reaches by module name
// (CSegGetProp, CSegCreateProp, CSegGetActiveMask) over the segmentation
// property layout the tool reads, and hooks through which a test sets a
// colour selection's mask and forgets every property.
//
// It is built into a folder of its own (testmodules/VTSEG32.so beside the
// program), where the program's module search never looks; a test loads it
// first by its full path, after which GetModuleHandle("VTSEG32") finds it:
//
//   HMODULE seg = LoadLibrary(VTBLOB32_SEGPEER);
//   auto create = reinterpret_cast<SegPeerCreateFn>(GetProcAddress(seg, "CSegCreateProp"));
//   blob::SegProperty* p = static_cast<blob::SegProperty*>(create(image));
//   p->rangeCount = 2; ...
//   reinterpret_cast<SegPeerResetFn>(GetProcAddress(seg, "SegPeerReset"))();
#ifndef VTBLOB32_SEGPEER_H
#define VTBLOB32_SEGPEER_H

#include "corimg.h"
#include "vtsys/wintypes.h"

typedef void*(WINAPI* SegPeerCreateFn)(CORIMG image);
typedef void*(WINAPI* SegPeerGetFn)(CORIMG image);
typedef CORIMG(WINAPI* SegPeerMaskFn)(CORIMG image);
// The mask that CSegGetActiveMask gives for the image (-1: none).
typedef void (*SegPeerSetMaskFn)(CORIMG image, CORIMG mask);
// Forgets every property and mask (the masks are the test's to free).
typedef void (*SegPeerResetFn)(void);

#endif /* VTBLOB32_SEGPEER_H */

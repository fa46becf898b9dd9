/*
 * Copying the properties of one image (or frame) to another, configuration
 * records hung on windows, and filling a record from "name=value" text.
 */
#ifndef VTUTIL_IMAGEPROPS_H
#define VTUTIL_IMAGEPROPS_H

#include "corimg.h"
#include "vtsys/windows.h"

/* Labels put before copied texts (string table of the library). */
#define IDS_DESCRIPTION_LABEL 25021
#define IDS_TITLE_LABEL 25022

/* Calibrations, display range, tagged data, creation date, texts and the
   colour profile of `source` onto `target`.  Result: non-zero when the
   source has no colour profile; 0 when the colour-management tool is not
   available; else the tool's result. */
VT_EXPORT int KsCopyImageProperties(CORIMG target, CORIMG source, BOOL copyIntensity);
/* Channel name, wavelengths and pseudo-colour table of one frame. */
VT_EXPORT int KsCopyFrameChannelProps(CORIMG target, int targetFrame, CORIMG source, int sourceFrame);
/* Stage position, capture data, acquisition time and capture texts. */
VT_EXPORT int KsCopyFramePropsExcChannel(CORIMG target, int targetFrame, CORIMG source, int sourceFrame);
VT_EXPORT int KsCopyFrameProperties(CORIMG target, int targetFrame, CORIMG source, int sourceFrame);

/* Configuration records: zeroed blocks from CorImgAlloc kept as the window
   property named *propertyName. */
VT_EXPORT void* CreateCnf(HWND window, LPCSTR* propertyName, DWORD size);
VT_EXPORT void* GetCnf(HWND window, LPCSTR* propertyName);
VT_EXPORT BOOL SetCnf(HWND window, LPCSTR* propertyName, void* record);
VT_EXPORT void DestroyCnf(HWND window, LPCSTR* propertyName);

/* description: entries "<type><count>,<name>" separated by ';' (type s: a
   text of count bytes; d, l: count 32-bit integers), laid out one after
   another without padding.  text: "name=value" pairs separated by ',' or
   ' '.  A text value is cut to count - 1 bytes and terminated.  Returns 1. */
VT_EXPORT int fillStructureFromString(void* record, LPCSTR description, LPCSTR text);

#endif /* VTUTIL_IMAGEPROPS_H */

/*
 * Menu templates, toolbar resources and bitmaps of a module.
 *
 * A library registers its resources at load time with an address of its
 * own (as string tables are registered); the calls copy what they are
 * given, and a module's resources are dropped when it is unloaded.
 * Resources are named by number: MAKEINTRESOURCE(id) or the text "#id".
 *
 *     vtsysRegisterMenuTemplate(&kMenu, 312, kMenu, sizeof kMenu);
 *     HMENU menu = LoadMenu(vtsysModuleFromAddress(&kMenu), MAKEINTRESOURCE(312));
 *
 * A menu template is the standard one: a 16-bit version (0), a 16-bit
 * header size, then from byte 4 + header size the items, each a 16-bit
 * flag word (MF_POPUP 0x10 a pop-up, MF_END 0x80 the last item of its
 * level), a 16-bit command unless it is a pop-up, and a NUL-terminated
 * UTF-16 text (little-endian).  A pop-up's items follow it.
 */
#ifndef VTSYS_RESOURCES_H
#define VTSYS_RESOURCES_H

#include "vtsys/winctrl.h"

#define MF_END 0x00000080L

#ifdef __cplusplus
extern "C" {
#endif

/* A toolbar resource: button size and one command per button position
 * (0: a separator).  Button i that is not a separator shows image i of
 * the bitmap with the toolbar's number, counting buttons only. */
struct VtToolbarResource {
    int width;
    int height;
    const UINT* commands;
    size_t count;
};

#ifdef __cplusplus
}
#endif

/* FALSE (nothing kept) for a null or empty resource or an address in no
 * module.  A later registration of the same number replaces the earlier. */
VT_EXPORT BOOL vtsysRegisterMenuTemplate(const void* anyAddressInModule, UINT id, const void* bytes, size_t size);
VT_EXPORT BOOL vtsysRegisterToolbarResource(
    const void* anyAddressInModule, UINT id, const struct VtToolbarResource* toolbar);
/* The bytes of a bitmap file ("BM", the file header, the bitmap header,
 * colour table and rows). */
VT_EXPORT BOOL vtsysRegisterBitmapResource(const void* anyAddressInModule, UINT id, const void* bytes, size_t size);

/* The registered bytes (valid until the module is unloaded or the number
 * registered again) and their count; null when the module has none of that
 * number.  A null instance means the executable. */
VT_EXPORT const void* vtsysFindMenuTemplate(HINSTANCE instance, LPCSTR name, size_t* size);
VT_EXPORT const void* vtsysFindBitmapResource(HINSTANCE instance, LPCSTR name, size_t* size);
/* The toolbar (its commands held by the registry); null when missing. */
VT_EXPORT const struct VtToolbarResource* vtsysFindToolbarResource(HINSTANCE instance, LPCSTR name);

/* A menu (not a pop-up) built from the module's template; null with
 * ERROR_RESOURCE_NAME_NOT_FOUND when there is none, and with
 * ERROR_INVALID_DATA when the template is cut short or its end bits do not
 * balance (nothing is left behind). */
VT_EXPORT HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
/* The same from template bytes in memory. */
VT_EXPORT HMENU vtsysLoadMenuTemplate(const void* bytes, size_t size);
/* A registered bitmap as a bitmap of the screen's format (LoadImage with
 * IMAGE_BITMAP reads the registered bitmaps as well). */
VT_EXPORT HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

#endif /* VTSYS_RESOURCES_H */

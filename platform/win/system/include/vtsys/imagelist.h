/*
 * Image lists: rows of same-sized pictures (tool images, the samples of
 * owner-drawn combo boxes and list entries) kept in one bitmap, each with
 * an optional transparency mask, drawn by index.
 *
 *     HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
 *     ImageList_AddMasked(list, strip, RGB(255, 0, 255)); // 4 images side by side
 *     ImageList_Draw(list, 2, dc, x, y, ILD_TRANSPARENT);
 *     ImageList_Destroy(list);
 *
 * The documented Win32 interface and values, 8-bit strings.  The list owns
 * its pictures: the bitmaps passed to ImageList_Add are copied and stay the
 * caller's.  Images are kept as plain colours (a list made with ILC_COLOR4 or
 * ILC_COLOR8 stores its colours as given, not snapped to 16 or 256 of them);
 * the mask of a list with ILC_MASK is 1 where an image is transparent.
 *
 * Drawing: ILD_NORMAL draws the image on the list's background colour where
 * the mask is set (CLR_NONE: as ILD_TRANSPARENT); ILD_TRANSPARENT leaves the
 * destination where the mask is set; ILD_MASK draws the mask (black where
 * opaque, white where transparent).  ILD_BLEND50 (ILD_SELECTED) and
 * ILD_BLEND25 (ILD_FOCUS) mix the opaque pixels with the foreground colour
 * (CLR_DEFAULT: the system highlight colour, COLOR_HIGHLIGHT), half of each
 * or a quarter of it: per channel (c * (4 - k) + f * k + 2) / 4 with k 2 or
 * 1; ImageList_DrawEx's foreground CLR_NONE draws without blending.
 * ILD_IMAGE draws the image without its mask.
 *
 * Overlay images are not kept: the ILD_OVERLAYMASK bits are ignored.  A
 * list holds at most 65536 images and 2^26 pixels in all; adding or
 * growing beyond that fails and leaves the list as it was.
 *
 * ImageList_GetImageInfo gives the list's own bitmaps (all images side by
 * side, one row): they belong to the list and are valid until it changes.
 * Lists are objects of this process; their handles are 32-bit ids as the
 * other handles.
 */
#ifndef VTSYS_IMAGELIST_H
#define VTSYS_IMAGELIST_H

#include "vtsys/wintypes.h"

VT_DECLARE_HANDLE(HIMAGELIST);

/* ImageList_Create flags. */
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILC_PALETTE 0x00000800
#define ILC_MIRROR 0x00002000

/* ImageList_Draw styles. */
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x00000004
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_OVERLAYMASK 0x00000F00
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

/* Colours of ImageList_DrawEx and ImageList_SetBkColor. */
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
#define CLR_HILIGHT CLR_DEFAULT

typedef struct _IMAGEINFO {
    HBITMAP hbmImage;
    HBITMAP hbmMask; /* null for a list without ILC_MASK */
    int Unused1;
    int Unused2;
    RECT rcImage; /* the image's place in hbmImage */
} IMAGEINFO, *LPIMAGEINFO;

/* A new list of images cx x cy pixels; null when a size or the flags are
 * refused.  initial and grow only reserve room. */
VT_EXPORT HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
VT_EXPORT BOOL ImageList_Destroy(HIMAGELIST list);
VT_EXPORT int ImageList_GetImageCount(HIMAGELIST list);
/* Grows (new images are black and, with a mask, transparent) or shrinks
 * the list. */
VT_EXPORT BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
/* Adds the images of a bitmap (its width / cx of them, side by side; the
 * bitmap's first cy rows) and of its mask (a bitmap, 1 or white where
 * transparent; null: all opaque).  The index of the first image added,
 * -1 on failure. */
VT_EXPORT int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
/* As ImageList_Add; in a list with ILC_MASK the pixels of maskColour are
 * transparent and stored black (the caller's bitmap is left as it is).  A
 * bitmap selected into a context is read as it is. */
VT_EXPORT int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour);
VT_EXPORT BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
/* Removes one image (later ones move down), or all of them for -1. */
VT_EXPORT BOOL ImageList_Remove(HIMAGELIST list, int index);
#define ImageList_RemoveAll(list) ImageList_Remove((list), -1)
VT_EXPORT BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
/* As ImageList_Draw, dx x dy pixels of the image (0: all of it), the
 * background and foreground colours given (CLR_NONE, CLR_DEFAULT or a
 * colour). */
VT_EXPORT BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
    COLORREF foreground, UINT style);
VT_EXPORT BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
VT_EXPORT BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
/* Sets the image size; removes every image. */
VT_EXPORT BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
/* The previous background colour (CLR_NONE: none). */
VT_EXPORT COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
VT_EXPORT COLORREF ImageList_GetBkColor(HIMAGELIST list);

/* This system's own: the pixels of images [first, first + count) without a
 * drawing, for code that makes images from images.  Colours are COLORREF
 * values, image after image, each cx * cy of them in rows top first; the
 * mask bytes, in the same layout, are 1 where an image is transparent (0
 * everywhere for a list without ILC_MASK).  Either pointer may be null.
 * FALSE when the range is not in the list. */
VT_EXPORT BOOL vtsysImageListGetPixels(HIMAGELIST list, int first, int count, COLORREF* colours, BYTE* mask);
/* Writes images [first, first + count) from such pixels (a null mask: all
 * opaque), the list growing when they pass its end; first is at most the
 * image count.  The index of the first image written, -1 on failure (the
 * list is then as it was). */
VT_EXPORT int vtsysImageListSetPixels(HIMAGELIST list, int first, int count, const COLORREF* colours, const BYTE* mask);

#endif /* VTSYS_IMAGELIST_H */

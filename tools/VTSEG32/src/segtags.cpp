// The tagged data segmentation keeps on an image.  Handles and addresses
// are stored process-local, so no file writer ever sees them.
#include "segtags.h"

#include <cstring>

namespace seg {

namespace {

// A negative handle stands for the active image. The result can still be negative when no image is
// active, so callers test it again.
CORIMG resolve(CORIMG image)
{
    return image < 0 ? ActiveImage() : image;
}

// A tag whose stored size differs from T counts as absent, and value is then left untouched.
template<typename T> bool readTag(CORIMG image, LONG tag, T& value)
{
    LONG size = 0;
    if (image < 0 || CorImgGetDataSize(image, tag, &size) != 0 || size != LONG(sizeof(T)))
        return false;
    return CorImgGetData(image, tag, &value) == 0;
}

template<typename T> void writeTag(CORIMG image, LONG tag, const T& value)
{
    CorImgSetLocalData(image, &value, LONG(sizeof(T)), tag, -1);
}

} // namespace

// Unlike the mask and palette functions, a negative handle is not resolved to the active image
// here; it yields null.
CSegProp* AttachedProp(CORIMG image)
{
    CSegProp* prop = nullptr;
    return readTag(image, SEG_TAG_PROP, prop) ? prop : nullptr;
}

// Only the pointer is stored. Replacing or detaching a record (null) does not free the old one.
void AttachProp(CORIMG image, CSegProp* prop)
{
    if (image < 0)
        return;
    CorImgDeleteData(image, SEG_TAG_PROP);
    if (prop)
        writeTag(image, SEG_TAG_PROP, prop);
}

// The resolved handle is written back through image, so callers that must keep their own variable
// pass a copy.
CORIMG GetActiveMask(CORIMG& image)
{
    image = resolve(image);
    CORIMG mask = -1;
    return readTag(image, SEG_TAG_ACTIVE_MASK, mask) ? mask : -1;
}

void HideImagePreview(CORIMG image)
{
    image = resolve(image);
    if (image >= 0)
        CorImgDeleteData(image, SEG_TAG_DISPLAY_IMAGE);
}

void HideActiveMask()
{
    HideImagePreview(-1);
}

void AttachActiveMask(CORIMG mask, CORIMG image)
{
    image = resolve(image);
    if (image < 0)
        return;
    // The display tag may hold the old mask's handle, so it goes before that mask is freed.
    HideImagePreview(image);
    CORIMG used = image;
    const CORIMG previous = GetActiveMask(used);
    // Attaching the mask that is already there must not free it.
    if (previous > 0 && previous != mask)
        CorImgFree(previous);
    CorImgDeleteData(image, SEG_TAG_ACTIVE_MASK);
    if (mask >= 0)
        writeTag(image, SEG_TAG_ACTIVE_MASK, mask);
}

int DropActiveMask(CORIMG image)
{
    image = resolve(image);
    if (image < 0)
        return 0;
    CORIMG used = image;
    const CORIMG mask = GetActiveMask(used);
    CorImgDeleteData(image, SEG_TAG_DISPLAY_IMAGE);
    CorImgDeleteData(image, SEG_TAG_ACTIVE_MASK);
    if (mask > 0)
        CorImgFree(mask);
    return mask >= 0 ? 1 : 0;
}

void ShowActiveMask()
{
    CORIMG image = -1;
    const CORIMG mask = GetActiveMask(image);
    if (image < 0)
        return;
    if (mask < 0)
        CorImgDeleteData(image, SEG_TAG_DISPLAY_IMAGE);
    else
        writeTag(image, SEG_TAG_DISPLAY_IMAGE, mask);
}

uint8_t* GetDisplayPalette(CORIMG& image)
{
    image = resolve(image);
    uint8_t* table = nullptr;
    return readTag(image, SEG_TAG_DISPLAY_PALETTE, table) ? table : nullptr;
}

// The image takes over the table: the next different table, or null, releases it with
// CorImgFreeMem, so it must come from the matching allocator.
int SetDisplayPalette(uint8_t* table, CORIMG image)
{
    image = resolve(image);
    if (image < 0)
        return 0;
    CORIMG used = image;
    uint8_t* previous = GetDisplayPalette(used);
    if (previous && previous != table)
        CorImgFreeMem(previous);
    CorImgDeleteData(image, SEG_TAG_DISPLAY_PALETTE);
    if (table)
        writeTag(image, SEG_TAG_DISPLAY_PALETTE, table);
    return 1;
}

CORIMG GetOrMakeMaskImage(int type)
{
    CORIMG image = -1;
    const CORIMG mask = GetActiveMask(image);
    // An existing mask is returned whatever its type; type matters only for a new one.
    if (mask >= 0)
        return mask;
    if (image < 0)
        return -1;
    RECT whole {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &whole) != 0)
        return -1;
    // The rectangle's right and bottom are inclusive: 0 to 639 gives a width of 640.
    const CORIMG made = CorImgCreate(int(whole.right - whole.left + 1), int(whole.bottom - whole.top + 1), type, 0);
    if (made < 0)
        return -1;
    // New images start at 0 (the core zero-fills them).
    AttachActiveMask(made, image);
    return made;
}

} // namespace seg

/*
 * Reads, attaches and removes the table address held under an image's COR_TAG_LUT_PTR tag. A
 * caller makes a table with NewPseudoTable, fills it and passes it to SetImagePseudoTable, which
 * hands it to the core. ImagePseudoTable is the lookup beneath GetImagePseudoTable and the checks
 * in SetImagePseudoTable.
 */
#include "pctable.h"

#include "kspfx/host.h"
#include "vtsys/windows.h"

#include <cstring>

namespace vtlut {

uint8_t* ImagePseudoTable(CORIMG image)
{
    // The tag must hold exactly one pointer, as CorImgGetData writes its data straight into
    // `table`.
    LONG size = 0;
    if (image < 0 || CorImgGetDataSize(image, COR_TAG_LUT_PTR, &size) != 0 || size != LONG(sizeof(void*)))
        return nullptr;
    void* table = nullptr;
    if (CorImgGetData(image, COR_TAG_LUT_PTR, &table) != 0)
        return nullptr;
    return static_cast<uint8_t*>(table);
}

uint8_t* GetImagePseudoTable(HWND app, CORIMG* image)
{
    const CORIMG active = pfx::ActiveImage(app);
    if (image)
        *image = active;
    return ImagePseudoTable(active);
}

uint8_t* NewPseudoTable(const uint8_t* from)
{
    auto* table = static_cast<uint8_t*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, kPseudoTableBytes));
    if (table && from)
        std::memcpy(table, from, kPseudoTableBytes);
    return table;
}

bool SetImagePseudoTable(HWND app, uint8_t* table, CORIMG image, int divisions)
{
    if (image == -1)
        image = pfx::ActiveImage(app);
    bool done = false;
    if (image >= 0) {
        // The core frees a table it held when its tag is replaced by
        // another address or deleted.
        if (table && divisions != 0) {
            void* address = table;
            done = CorImgSetData(image, &address, LONG(sizeof address), COR_TAG_LUT_PTR) == 0;
        } else {
            // A failed delete still counts as done when the image has no table left.
            done = CorImgDeleteData(image, COR_TAG_LUT_PTR) == 0 || !ImagePseudoTable(image);
        }
    }
    // The table already attached still belongs to the image, so a failed set must not free it
    // here.
    if (table && divisions != 0 && !done && table != ImagePseudoTable(image))
        CorImgFreeMem(table);
    if (HWND window = pfx::ActiveWindow(app))
        InvalidateRect(window, nullptr, FALSE);
    return done;
}

} // namespace vtlut

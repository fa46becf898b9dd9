// The image window record: allocation, lookup through the view's first
// extra word, and the document id counter.
#include "model/imagewin.h"
#include "model/state.h"

#include "model/programinfo.h"
#include "model/aoistate.h"
#include "model/settings.h"
#include "model/strings_app.h"

#include <cstring>
#include <map>
#include <new>

namespace {

ImageWindowContext& windows()
{
    return Model().imageWindows;
}

bool idInUse(uint16_t id)
{
    for (const auto& [record, assigned] : windows().assignedIds)
        if (assigned == id)
            return true;
    return false;
}

void initPrintBlock(uint32_t block[18])
{
    // float 0, int 1, float 0, word 0, four doubles 0, int 0, int 1, int 0,
    // two int16 0, int 0, int 1: only the ones are non-zero bits.
    std::memset(block, 0, 18 * sizeof(uint32_t));
    block[1] = 1;
    block[13] = 1;
    block[17] = 1;
}

} // namespace

ImageWindowRecord* GetImageWindowRecord(HWND window)
{
    if (!window || !IsWindow(window))
        return nullptr;
    if (GetClassLong(window, GCL_CBWNDEXTRA) < 20)
        return nullptr;
    return reinterpret_cast<ImageWindowRecord*>(GetWindowLongPtr(window, 0));
}

void InitUndoSlots(ImageWindowRecord* record)
{
    if (!record)
        return;
    for (UndoSlot& slot : record->undoSlots)
        slot = UndoSlot {};
}

ImageWindowRecord* AllocImageWindowRecord()
{
    auto* record = new (std::nothrow) ImageWindowRecord {};
    if (!record) {
        ShowAppError(GetMainWindow(), LoadText(IDS_NOT_ENOUGH_MEMORY), GetAppName().c_str());
        return nullptr;
    }
    record->rulerUnits = programSettings().defaultUnits ? 1 : 0;
    record->image = -1;
    record->zoom = 1;
    InitUndoSlots(record);
    initPrintBlock(record->printBlock);
    ClearWindowAoi(record);
    record->aoiStale = 1;
    record->opening = 1;
    ++windows().imageWindowCount;
    return record;
}

void FreeImageWindowRecord(ImageWindowRecord* record)
{
    if (!record)
        return;
    windows().assignedIds.erase(record);
    delete record;
    if (windows().imageWindowCount > 0 && --windows().imageWindowCount == 0)
        windows().documentIdCounter = 0;
}

uint16_t GetDocumentIdCounter()
{
    return windows().documentIdCounter;
}
void SetDocumentIdCounter(uint16_t value)
{
    windows().documentIdCounter = value > IMAGEWIN_DOC_ID_MAX ? 0 : value;
}
int GetImageWindowCount()
{
    return windows().imageWindowCount;
}

uint16_t TakeNextDocumentId()
{
    uint16_t id = windows().documentIdCounter;
    for (int tries = 0; tries <= IMAGEWIN_DOC_ID_MAX; ++tries) {
        id = windows().documentIdCounter;
        windows().documentIdCounter = static_cast<uint16_t>(windows().documentIdCounter + 1);
        if (windows().documentIdCounter > IMAGEWIN_DOC_ID_MAX)
            windows().documentIdCounter = 0;
        if (!idInUse(id))
            break;
    }
    return id;
}

uint16_t AssignDocumentId(ImageWindowRecord* record)
{
    const uint16_t id = TakeNextDocumentId();
    if (record) {
        record->docId = id;
        windows().assignedIds[record] = id;
    }
    return id;
}

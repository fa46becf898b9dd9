// The image window record: allocation, lookup through the view's first
// extra word, and the document id counter.
#include "model/imagewin.h"

#include "app.h"
#include "model/aoistate.h"
#include "model/settings.h"
#include "strings_app.h"

#include <cstring>
#include <map>
#include <new>

namespace {

uint16_t g_documentIdCounter = 0;
int g_imageWindowCount = 0;
// Ids handed out to live records: a wrapped counter must not give an id
// that an open window still answers to.
std::map<const ImageWindowRecord*, uint16_t> g_assignedIds;

bool idInUse(uint16_t id)
{
    for (const auto& [record, assigned] : g_assignedIds)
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
    ++g_imageWindowCount;
    return record;
}

void FreeImageWindowRecord(ImageWindowRecord* record)
{
    if (!record)
        return;
    g_assignedIds.erase(record);
    delete record;
    if (g_imageWindowCount > 0 && --g_imageWindowCount == 0)
        g_documentIdCounter = 0;
}

uint16_t GetDocumentIdCounter()
{
    return g_documentIdCounter;
}
void SetDocumentIdCounter(uint16_t value)
{
    g_documentIdCounter = value > IMAGEWIN_DOC_ID_MAX ? 0 : value;
}
int GetImageWindowCount()
{
    return g_imageWindowCount;
}

uint16_t TakeNextDocumentId()
{
    uint16_t id = g_documentIdCounter;
    for (int tries = 0; tries <= IMAGEWIN_DOC_ID_MAX; ++tries) {
        id = g_documentIdCounter;
        g_documentIdCounter = static_cast<uint16_t>(g_documentIdCounter + 1);
        if (g_documentIdCounter > IMAGEWIN_DOC_ID_MAX)
            g_documentIdCounter = 0;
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
        g_assignedIds[record] = id;
    }
    return id;
}

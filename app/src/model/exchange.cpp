// Image data exchange through named shared memory.
//
// Every per-area exchange this process opened is kept in a table by area
// id.  A caller's area handle is honoured only when it names an exchange in
// that table whose area is still open, so a stale or made-up id can never
// reach the core or a mapping.  Every view is mapped with exactly the bytes
// the operation moves: a mapping too small for them fails to map, and the
// request answers -8 without touching memory past its end.
#include "model/exchange.h"
#include "model/owners.h"
#include "model/state.h"

#include "vtproto/appmsg.h"
#include "corimg.h"
#include "opxaoi.h"
#include "opxaoi_guards.h"
#include "vtutil/sharedmem.h"

#include <vtsys/winshare.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <new>
#include <vector>

namespace {

std::map<uint32_t, ImageExchange>& exchanges()
{
    return Model().exchanges;
}

LONG imageBits(CORIMG image)
{
    if (image < 0)
        return -1;
    LONG bits = 0;
    return CorImgControl(image, COR_CTL_BITS, 0, 0, &bits) == 0 ? bits : -1;
}

LONG areaLong(CORAREA area, int code)
{
    LONG value = 0;
    return CorImgAreaInfo(area, code, 0, 0, &value) == 0 ? value : -1;
}

bool areaRect(CORAREA area, RECT* rect)
{
    return CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, rect) == 0;
}

void storeRect(ImageExchangeRecord* record, const RECT& r)
{
    record->left = r.left;
    record->top = r.top;
    record->right = r.right;
    record->bottom = r.bottom;
}

// The record's name as a terminated text; empty when it has no terminator
// inside its field.
std::string recordName(const ImageExchangeRecord& record)
{
    const void* end = std::memchr(record.name, 0, sizeof record.name);
    return end ? std::string(record.name) : std::string();
}

void closeExchange(uint32_t areaId, const ImageExchange& entry)
{
    if (entry.mapping)
        CloseHandle(entry.mapping);
    // The image's tags name this exchange only until a later one replaced
    // them; a later exchange's tags stay.
    LONG held = 0;
    LONG size = 0;
    if (CorImgGetDataSize(entry.image, EXCHANGE_TAG_AREA, &size) == 0 && size == 4
        && CorImgGetData(entry.image, EXCHANGE_TAG_AREA, &held) == 0 && static_cast<uint32_t>(held) == areaId)
        CorImgDeleteData(entry.image, EXCHANGE_TAG_AREA);
    std::vector<BYTE> block;
    if (CorImgGetDataSize(entry.image, EXCHANGE_TAG_MEMORY, &size) == 0 && size >= 4) {
        block.resize(static_cast<size_t>(size));
        LONG memory = 0;
        if (CorImgGetData(entry.image, EXCHANGE_TAG_MEMORY, block.data()) == 0) {
            std::memcpy(&memory, block.data(), 4);
            if (static_cast<uint32_t>(memory) == vtHandleId(entry.mapping))
                CorImgDeleteData(entry.image, EXCHANGE_TAG_MEMORY);
        }
    }
}

// The exchange of the record's area, or null when the handle names no
// open exchange of this process.
ImageExchange* findExchange(const ImageExchangeRecord& record)
{
    const uint32_t id = static_cast<uint32_t>(record.area);
    auto it = exchanges().find(id);
    if (record.area <= 0 || it == exchanges().end())
        return nullptr;
    if (CorImgAreaImage(vtHandleFromId<CORAREA>(id)) < 0) {
        // The area went away with its image: the exchange is over.
        closeExchange(id, it->second);
        exchanges().erase(it);
        return nullptr;
    }
    return &it->second;
}

// Core row flag of a per-area exchange: 8-bit rows for bilevel areas,
// otherwise the word a tool may store after the memory handle in the
// memory tag (0, native rows, when it stored none).
int rowFlag(const ImageExchangeRecord& header, const ImageExchange& entry)
{
    if (header.type == IMC_BILEVEL)
        return 1;
    LONG size = 0;
    if (CorImgGetDataSize(entry.image, EXCHANGE_TAG_MEMORY, &size) != 0 || size < 8)
        return 0;
    std::vector<BYTE> block(static_cast<size_t>(size));
    if (CorImgGetData(entry.image, EXCHANGE_TAG_MEMORY, block.data()) != 0)
        return 0;
    LONG memory = 0;
    LONG flag = 0;
    std::memcpy(&memory, block.data(), 4);
    std::memcpy(&flag, block.data() + 4, 4);
    return static_cast<uint32_t>(memory) == vtHandleId(entry.mapping) ? static_cast<int>(flag) : 0;
}

// Operations 0 and 1: all rows between the area and the caller's memory.
int moveArea(ImageExchangeRecord* record, bool toMemory)
{
    const LONG bits = imageBits(record->image);
    if (bits < 8)
        return EXCHANGE_ERR_INVALID;
    const std::string name = recordName(*record);
    if (name.empty())
        return EXCHANGE_ERR_MEMORY;
    const MappingOwner mapping(OpenFileMapping(toMemory ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, FALSE, name.c_str()));
    if (!mapping)
        return EXCHANGE_ERR_MEMORY;
    const RECT wanted {record->left, record->top, record->right, record->bottom};
    opxaoi::AreaOwner area(CorImgOpenArea(record->image, toMemory ? COR_ACCESS_READ : COR_ACCESS_READWRITE, &wanted));
    RECT r {};
    if (!area.get() || !areaRect(area.get(), &r))
        return EXCHANGE_ERR_MEMORY;
    storeRect(record, r);
    const LONG type = areaLong(area.get(), COR_CTL_TYPE);
    const uint32_t rowBytes = ExchangeRowBytes(static_cast<int>(bits), static_cast<int>(type), r.right - r.left + 1);
    // Rows are counted in 16 bits by the callers of this layout.
    if (rowBytes == 0 || rowBytes > 0xffff)
        return EXCHANGE_ERR_INVALID;
    const uint64_t total = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(r.bottom - r.top + 1);
    if (total > 0xffffffffull)
        return EXCHANGE_ERR_MEMORY;
    // The memory is shared with the caller's process, which may shrink it
    // at any time: it is copied with bounded reads and writes, never
    // through a view that would fault where it now ends.
    if (vtsysMappingSize(mapping.get()) < total)
        return EXCHANGE_ERR_MEMORY;
    std::vector<BYTE> rows;
    try {
        rows.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
        return EXCHANGE_ERR_MEMORY;
    }
    if (!toMemory && vtsysReadMapping(mapping.get(), 0, rows.data(), rows.size()) != rows.size())
        return EXCHANGE_ERR_MEMORY;
    BYTE* at = rows.data();
    for (int row = 0; row <= r.bottom - r.top; ++row) {
        BYTE* pixels = static_cast<BYTE*>(CorImgGetRowPtr(area.get(), row));
        if (toMemory) {
            // A row without pixels is left out and the next closes up.
            if (!pixels)
                continue;
            std::memcpy(at, pixels, rowBytes);
        } else if (pixels) {
            std::memcpy(pixels, at, rowBytes);
        }
        at += rowBytes;
    }
    const auto used = static_cast<SIZE_T>(at - rows.data());
    if (toMemory && used > 0 && vtsysWriteMapping(mapping.get(), 0, rows.data(), used) != used)
        return EXCHANGE_ERR_MEMORY;
    return 0;
}

// Operations 4 and 6.
int openExchange(ImageExchangeRecord* record, bool clipToAoi)
{
    if (imageBits(record->image) < 0)
        return EXCHANGE_ERR_INVALID;
    const RECT wanted {record->left, record->top, record->right, record->bottom};
    const RECT* rect = record->left > record->right ? nullptr : &wanted;
    opxaoi::AreaOwner area(clipToAoi ? OpxAoiOpenArea(record->image, COR_ACCESS_READWRITE, nullptr)
                                     : CorImgOpenArea(record->image, COR_ACCESS_READWRITE, rect));
    RECT r {};
    if (!area.get() || !areaRect(area.get(), &r))
        return EXCHANGE_ERR_MEMORY;
    const LONG type = areaLong(area.get(), COR_CTL_TYPE);
    const LONG bits = std::max<LONG>(areaLong(area.get(), COR_CTL_BITS), 8);
    if (type < 0)
        return EXCHANGE_ERR_MEMORY;
    const uint32_t rowBytes = ExchangeRowBytes(static_cast<int>(bits), static_cast<int>(type), r.right - r.left + 1);
    if (rowBytes == 0 || rowBytes > 0xffffffffu - EXCHANGE_HEADER_BYTES)
        return EXCHANGE_ERR_INVALID;
    const uint32_t areaId = vtHandleId(area.get());
    char name[EXCHANGE_NAME_BYTES];
    std::snprintf(name, sizeof name, EXCHANGE_NAME_FORMAT, static_cast<long>(areaId));
    const DWORD size = EXCHANGE_HEADER_BYTES + rowBytes;
    MappingOwner mapping(CorAllocSharedMemory(name, SHM_ZEROINIT, size));
    if (!mapping)
        return EXCHANGE_ERR_MEMORY;
    // A block of this name left by an earlier holder keeps its old size;
    // one too small for the row is no use.
    record->area = static_cast<int32_t>(areaId);
    record->memory = static_cast<int32_t>(vtHandleId(mapping.get()));
    record->type = type;
    record->bitsPerPixel = static_cast<uint16_t>(bits);
    storeRect(record, r);
    if (vtsysMappingSize(mapping.get()) < size
        || vtsysWriteMapping(mapping.get(), 0, record, EXCHANGE_HEADER_BYTES) != EXCHANGE_HEADER_BYTES)
        return EXCHANGE_ERR_MEMORY;
    const LONG memoryId = record->memory;
    const LONG areaLongId = record->area;
    if (CorImgSetLocalData(record->image, &memoryId, 4, EXCHANGE_TAG_MEMORY, -1) != 0
        || CorImgSetLocalData(record->image, &areaLongId, 4, EXCHANGE_TAG_AREA, -1) != 0)
        return EXCHANGE_ERR_MEMORY;
    exchanges()[areaId] = ImageExchange {mapping.release(), size, record->image};
    static_cast<void>(area.release()); // the exchange closes it
    return 0;
}

// Operations 2 and 3.
int moveRow(ImageExchangeRecord* record, bool toMemory)
{
    ImageExchange* entry = findExchange(*record);
    if (!entry)
        return EXCHANGE_ERR_INVALID;
    CORAREA area = vtHandleFromId<CORAREA>(static_cast<uint32_t>(record->area));
    // The other process holds the block and may shrink it: header and row
    // are copied with bounded reads and writes, never through a view.
    std::vector<BYTE> block;
    try {
        block.resize(entry->size);
    } catch (const std::bad_alloc&) {
        return EXCHANGE_ERR_MEMORY;
    }
    if (block.size() < EXCHANGE_HEADER_BYTES
        || vtsysReadMapping(entry->mapping, 0, block.data(), block.size()) != block.size())
        return EXCHANGE_ERR_MEMORY;
    const uint16_t row = record->row;
    const int32_t shapeOnly = record->shapeOnly;
    const uint16_t operation = record->operation;
    std::memcpy(record, block.data(), EXCHANGE_HEADER_BYTES);
    record->row = row;
    record->operation = operation;
    RECT r {};
    if (!areaRect(area, &r) || row > r.bottom - r.top)
        return EXCHANGE_ERR_INVALID;
    const int flag = rowFlag(*record, *entry);
    // The row itself lies after the header; a flag the core does not know
    // fails in the core and is reported like an unmappable row.
    BYTE* pixels = block.data() + EXCHANGE_HEADER_BYTES;
    int result;
    if (toMemory) {
        result = CorImgReadRow(area, row, pixels, flag);
        const SIZE_T rowBytes = block.size() - EXCHANGE_HEADER_BYTES;
        if (result >= 0 && vtsysWriteMapping(entry->mapping, EXCHANGE_HEADER_BYTES, pixels, rowBytes) != rowBytes)
            return EXCHANGE_ERR_MEMORY;
    } else {
        AOISHAPE shape = shapeOnly ? OpxAoiGetAreaShape(area) : nullptr;
        if (shape)
            result = OpxAoiWriteRow(area, shape, row, pixels, flag);
        else
            result = CorImgWriteRow(area, row, pixels, flag);
    }
    return result < 0 ? EXCHANGE_ERR_MEMORY : 0;
}

// Operation 5.
int releaseExchange(ImageExchangeRecord* record)
{
    ImageExchange* entry = findExchange(*record);
    if (!entry)
        return EXCHANGE_ERR_INVALID;
    const uint32_t id = static_cast<uint32_t>(record->area);
    closeExchange(id, *entry);
    exchanges().erase(id);
    OpxAoiCloseArea(vtHandleFromId<CORAREA>(id));
    return 0;
}

} // namespace

uint32_t ExchangeRowBytes(int bitsPerPixel, int type, int width)
{
    if (width <= 0 || bitsPerPixel <= 0)
        return 0;
    const uint64_t promised = static_cast<uint64_t>((bitsPerPixel + 7) / 8) * static_cast<uint64_t>(width);
    // A 36-bit colour pixel is stored in 48 bits: the core moves the longer
    // row, and the memory must hold it.
    const LONG native = CorImgLineBytes(width, type);
    const uint64_t bytes = std::max<uint64_t>(promised, native > 0 ? static_cast<uint64_t>(native) : 0);
    return bytes > 0xffffffffull ? 0 : static_cast<uint32_t>(bytes);
}

int ExchangeImageData(ImageExchangeRecord* record)
{
    if (!record)
        return EXCHANGE_ERR_INVALID;
    switch (record->operation) {
    case EXCHANGE_READ_AREA:
        return moveArea(record, true);
    case EXCHANGE_WRITE_AREA:
        return moveArea(record, false);
    case EXCHANGE_READ_ROW:
        return moveRow(record, true);
    case EXCHANGE_WRITE_ROW:
        return moveRow(record, false);
    case EXCHANGE_OPEN_AREA:
        return openExchange(record, false);
    case EXCHANGE_RELEASE:
        return releaseExchange(record);
    case EXCHANGE_OPEN_AOI_AREA:
        return openExchange(record, true);
    default:
        return EXCHANGE_ERR_OPERATION;
    }
}

LRESULT HandleImageExchangeRequest(HWND, WPARAM, LPARAM lParam)
{
    return ExchangeImageData(reinterpret_cast<ImageExchangeRecord*>(lParam));
}

void ReleaseAllImageExchanges()
{
    auto& table = exchanges();
    while (!table.empty()) {
        auto it = table.begin();
        const uint32_t id = it->first;
        closeExchange(id, it->second);
        table.erase(it);
        OpxAoiCloseArea(vtHandleFromId<CORAREA>(id));
    }
}

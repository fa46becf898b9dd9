// A format module for the tests only ("pxftst32.dll"): 8-bit grey rows
// stored top-down, bottom-up or interlaced in four passes, as the writer's
// compression code (0, 1 or 2) chooses.  The file: "VTST", then width,
// height and row order as 32-bit values, then the rows in file order.  A
// row order with 0x100 added (written by the tests themselves) marks RGB
// stored as three planes of 8-bit rows, the red plane's rows first.
#include "corffl_module.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct TestFile {
    FILE* fp = nullptr;
    bool writing = false;
    LONG width = 0, height = 0, rows = 0, planes = 1;
    ~TestFile()
    {
        if (fp)
            std::fclose(fp);
    }
};

int probe(const unsigned char* head, size_t size)
{
    return size >= 4 && std::memcmp(head, "VTST", 4) == 0;
}

LONG openFile(CorFflFile* record, const char* path, LONG mode, void** state)
{
    auto f = std::make_unique<TestFile>();
    f->writing = mode == CORFFL_WRITE;
    f->fp = std::fopen(path, f->writing ? "wb" : "rb");
    if (!f->fp)
        return CORFFL_ERR_OPEN;
    LONG header[3] = {};
    if (f->writing) {
        if (record->colorModel != CORFFL_MODEL_GREY || record->bitsPerSample != 8)
            return CORFFL_ERR_UNSUPPORTED;
        header[0] = record->width;
        header[1] = record->height;
        header[2] = record->compression >= 0 && record->compression <= 2 ? record->compression : 0;
        if (std::fwrite("VTST", 1, 4, f->fp) != 4 || std::fwrite(header, sizeof header, 1, f->fp) != 1)
            return CORFFL_ERR_WRITE;
        record->rowOrder = header[2];
    } else {
        char magic[4] = {};
        if (std::fread(magic, 1, 4, f->fp) != 4 || std::memcmp(magic, "VTST", 4) != 0)
            return CORFFL_ERR_UNKNOWN_FORMAT;
        if (std::fread(header, sizeof header, 1, f->fp) != 1 || header[0] <= 0 || header[1] <= 0 || header[0] > 4096
            || header[1] > 4096 || (header[2] & ~0x100) < 0 || (header[2] & ~0x100) > 2)
            return CORFFL_ERR_BAD_HEADER;
        f->planes = header[2] & 0x100 ? 3 : 1;
        header[2] &= ~0x100;
        record->colorModel = f->planes == 3 ? CORFFL_MODEL_RGB_PLANES : CORFFL_MODEL_GREY;
        record->bitsPerSample = 8;
        record->width = header[0];
        record->height = header[1];
        record->rowOrder = header[2];
        record->compression = 0;
        record->samplesPerPixel = 1;
    }
    f->width = header[0];
    f->height = header[1];
    *state = f.release();
    return 0;
}

LONG closeFile(void* state, int)
{
    delete static_cast<TestFile*>(state);
    return 0;
}

LONG readRows(void* state, CorFflFile*, void* buffer, LONG rows)
{
    auto& f = *static_cast<TestFile*>(state);
    if (f.rows + rows > f.height * f.planes || std::fread(buffer, size_t(f.width), size_t(rows), f.fp) != size_t(rows))
        return CORFFL_ERR_READ;
    f.rows += rows;
    return 0;
}

LONG writeRows(void* state, CorFflFile*, const void* buffer, LONG rows)
{
    auto& f = *static_cast<TestFile*>(state);
    if (f.rows + rows > f.height || std::fwrite(buffer, size_t(f.width), size_t(rows), f.fp) != size_t(rows))
        return CORFFL_ERR_WRITE;
    f.rows += rows;
    return 0;
}

LONG seekRow(void*, CorFflFile*, LONG)
{
    return CORFFL_ERR_SEEK;
}

LONG control(void* state, CorFflFile*, LONG code, LONG index, LONG, void* data)
{
    auto& f = *static_cast<TestFile*>(state);
    if (code == CORFFL_CTL_ROW_BYTES && data) {
        *static_cast<LONG*>(data) = f.width;
        return 0;
    }
    if (code == CORFFL_CTL_IMAGE_COUNT && data && !f.writing) {
        *static_cast<LONG*>(data) = index == 0 ? 1 : 0;
        return 0;
    }
    return CORFFL_ERR_UNSUPPORTED;
}

const CorFflModuleApi kApi = {CORFFL_MODULE_VERSION, probe, openFile, closeFile, readRows, writeRows, seekRow, control};

} // namespace

VT_EXPORT const CorFflModuleApi* CorFflModuleEntry(void)
{
    return &kApi;
}

// The annotations read with an image file under the fuzzer, through the
// tool's file event as the image file library raises it: the first byte
// chooses a workspace stream "StorageID=40101" (even) or private tag 40101
// of a TIFF file (odd), the rest is its content.  Whatever it holds, the
// image gets one annotation overlay or none, which is dropped again;
// nothing may crash or leak.
#include "layer.h"
#include "task.h"

#include "corffl.h"
#include "corimg.h"
#include "vtfile32_docio.h"
#include "vtstorage/storage.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A little-endian TIFF of one 8-bit grey pixel with `tag` as BYTE data.
std::vector<uint8_t> tiffWith(const uint8_t* tag, size_t size)
{
    std::vector<uint8_t> b {'I', 'I', 42, 0};
    put32(b, 8);
    const uint16_t entries = size > 0 ? 9 : 8;
    const uint32_t dataAt = 8 + 2 + entries * 12u + 4;
    put16(b, entries);
    auto entry = [&](uint16_t code, uint16_t type, uint32_t count, uint32_t value) {
        put16(b, code);
        put16(b, type);
        put32(b, count);
        put32(b, value);
    };
    const uint32_t pixelAt = dataAt + static_cast<uint32_t>(size > 4 ? size : 0);
    entry(256, 3, 1, 1);       // width
    entry(257, 3, 1, 1);       // height
    entry(258, 3, 1, 8);       // bits per sample
    entry(259, 3, 1, 1);       // no compression
    entry(262, 3, 1, 1);       // black is zero
    entry(273, 4, 1, pixelAt); // strip offset
    entry(278, 3, 1, 1);       // rows per strip
    entry(279, 4, 1, 1);       // strip bytes
    if (size > 0) {
        uint32_t inline4 = 0;
        if (size <= 4)
            std::memcpy(&inline4, tag, size);
        entry(40101, 1, static_cast<uint32_t>(size), size <= 4 ? inline4 : dataAt);
    }
    put32(b, 0);
    if (size > 4)
        b.insert(b.end(), tag, tag + size);
    b.push_back(0x80);
    return b;
}

std::string scratch(const char* what)
{
    return "/tmp/vtanot32-fuzz-" + std::to_string(getpid()) + what;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static annot::CAnnotTask* task = new annot::CAnnotTask(nullptr);
    if (size < 1)
        return 0;
    const bool tiff = (data[0] & 1) != 0;
    ++data;
    --size;
    const CORIMG image = CorImgCreateEx(4, 4, 1, 1, 0);
    if (image < 0)
        return 0;
    DOCFILEIO io {};
    io.image = image;
    io.frame = -1;
    if (tiff) {
        const std::string path = scratch(".tif");
        const std::vector<uint8_t> bytes = tiffWith(data, size);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        CorFflFile file {};
        file.module = CorFflModuleFor(path.c_str(), 1);
        if (file.module && CorFflOpen(&file, path.c_str(), CORFFL_READ) == 0) {
            io.handle = &file;
            annot::FileEvent(*task, DOCFILEIO_TIFF, &io);
            CorFflClose(&file);
        }
        std::remove(path.c_str());
    } else {
        auto storage = vtstg::Storage::create(scratch(".vtw"));
        if (storage) {
            if (auto stream = storage->createStream("StorageID=40101"))
                stream->write(data, size);
            io.handle = storage.get();
            annot::FileEvent(*task, DOCFILEIO_WORKSPACE, &io);
        }
    }
    // What was read is an overlay of objects the tool can walk and draw
    // nowhere; then the image lets it go as a closing window does.
    if (CkGraphOverlay* overlay = annot::AttachedOverlay(image)) {
        const int count = overlay->GetObjCount(GO_ALL);
        for (int i = 0; i < count; ++i)
            if (CkGraphObj* obj = overlay->GetObjectA(GO_ALL, i))
                (void)annot::KindOfObject(obj);
        void* empty = nullptr;
        CorImgSetLocalData(image, &empty, static_cast<LONG>(sizeof empty), annot::kImageTag, -1);
        delete overlay;
    }
    CorImgFree(image);
    return 0;
}

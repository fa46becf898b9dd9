// Fuzz target of the workspace reader: the input is a compound file, read
// as a workspace into a new image.  Whatever it holds, the reader ends with
// an image or a code, never a fault.
#include "docio_internal.h"

#include "vtstorage/storage.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto root = vtstg::Storage::openMemory(data, size);
    if (!root)
        return 0;
    stdfile::LoadRequest request;
    stdfile::initLoadRequest(nullptr, request);
    std::strcpy(request.Path, "fuzz.vtw");
    const int image = stdfile::loadWorkspaceStorage(nullptr, std::move(root), request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);
    return 0;
}

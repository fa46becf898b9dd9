// Fuzz target of the workspace reader.  An input that begins with the
// compound-file signature is read as a workspace file as it stands.  Any
// other input lists streams ({u8 name length, name, u16 data length, data},
// a name "storage/stream" placing the stream in a sub-storage), which are
// written into a compound file first: so the fuzzer reaches the records of
// the workspace, not only the container.  Whatever it holds, the reader
// ends with an image or a code, never a fault.
#include "docio_internal.h"

#include "vtstorage/storage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath()
{
    static const std::string path = [] {
        char dir[] = "/tmp/vtfile32_workspace_fuzz.XXXXXX";
        if (!mkdtemp(dir))
            std::abort();
        return std::string(dir) + "/fuzz.vtw";
    }();
    return path;
}

// The compound file the stream list describes, or empty.
std::string buildFromStreams(const uint8_t* data, size_t size)
{
    std::map<std::string, std::map<std::string, std::string>> tree; // storage ("" root) -> streams
    size_t at = 0;
    while (at < size) {
        const size_t nameLength = data[at++];
        if (nameLength == 0 || nameLength > 63 || size - at < nameLength + 2)
            break;
        const std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        const size_t length = data[at] | data[at + 1] << 8;
        at += 2;
        const size_t n = std::min(length, size - at);
        const size_t slash = name.find('/');
        const std::string storage = slash == std::string::npos ? "" : name.substr(0, slash);
        const std::string stream = slash == std::string::npos ? name : name.substr(slash + 1);
        tree[storage][stream].assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
    }
    const std::string path = scratchPath();
    auto root = vtstg::Storage::create(path);
    if (!root)
        return {};
    for (const auto& [storage, streams] : tree) {
        std::unique_ptr<vtstg::Storage> sub = storage.empty() ? nullptr : root->createStorage(storage);
        vtstg::Storage* target = storage.empty() ? root.get() : sub.get();
        if (!target)
            continue;
        for (const auto& [name, bytes] : streams)
            if (auto s = target->createStream(name))
                s->write(bytes.data(), bytes.size());
    }
    if (!root->commit())
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const unsigned char kSignature[4] = {0xD0, 0xCF, 0x11, 0xE0};
    std::string built;
    if (size < 4 || std::memcmp(data, kSignature, 4) != 0) {
        built = buildFromStreams(data, size);
        data = reinterpret_cast<const uint8_t*>(built.data());
        size = built.size();
    }
    // The information and preview readers open the file by its path.
    {
        const std::string path = scratchPath();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        ImageInfoRecord info {};
        GetWorkspaceFileInfo(nullptr, path.c_str(), &info);
        LoadWorkspacePreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    }
    auto root = vtstg::Storage::openMemory(data, size);
    if (!root)
        return 0;
    LoadRequest request;
    stdfile::initLoadRequest(nullptr, request);
    std::strcpy(request.Path, "fuzz.vtw");
    const int image = stdfile::loadWorkspaceStorage(nullptr, std::move(root), request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);
    return 0;
}

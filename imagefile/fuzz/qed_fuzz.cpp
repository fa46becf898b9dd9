// Fuzz target of the QED Imaging reader.  A set is several files, so the
// input is split at each "\nQED\n" separator into, in order, the result
// file "fuzz.qrs", its image manager "fuzz_ImgMgr.mgr", its z-stack file
// "fuzz_3D.Q3D" and the bytes of a plane written under the names a small
// result's first frame takes; when the first part begins with an
// experiment's mark it is written as "fuzz.exp" and the parts after it
// move one place on.  A first part with a colour set's mark is written as
// "fuzz.qcl" and the next part as its channel image "fuzz.tif".  The set is read by the loader, the information call,
// the multi-frame test and the preview; each ends with an image or a
// status, never a fault.
#include "formats.h"
#include "fuzz_scratch.h"

#include "corimg.h"
#include "vtfile32_load.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kTarget[] = "vtfile32_qed_fuzz";
constexpr char kSeparator[] = "\nQED\n";
constexpr size_t kSeparatorBytes = sizeof kSeparator - 1;

std::vector<std::string> splitInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    for (size_t at; (at = input.find(kSeparator, from)) != std::string::npos; from = at + kSeparatorBytes)
        parts.push_back(input.substr(from, at - from));
    parts.push_back(input.substr(from));
    return parts;
}

void writePart(const char* name, const std::vector<std::string>& parts, size_t index)
{
    const std::string& bytes = index < parts.size() ? parts[index] : std::string();
    writeFuzzScratch(fuzzScratchPath(kTarget, name), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = splitInput(data, size);
    const bool experiment = parts[0].compare(0, 4, "wpxe") == 0 || parts[0].compare(0, 4, "expw") == 0;
    if (parts[0].compare(0, 4, "locQ") == 0 || parts[0].compare(0, 4, "Qcol") == 0) {
        writePart("fuzz.qcl", parts, 0);
        writePart("fuzz.tif", parts, 1);
    }
    const bool colours = parts[0].compare(0, 4, "locQ") == 0 || parts[0].compare(0, 4, "Qcol") == 0;
    size_t next = 0;
    if (experiment)
        writePart("fuzz.exp", parts, next++);
    writePart("fuzz.qrs", parts, next++);
    writePart("fuzz_ImgMgr.mgr", parts, next++);
    writePart("fuzz_3D.Q3D", parts, next++);
    for (const char* plane : {"fuzz----1.tif", "fuzz-00001.tif", "fuzz---1----1.tif"})
        writePart(plane, parts, next);
    const std::string path = fuzzScratchPath(kTarget, colours ? "fuzz.qcl" : experiment ? "fuzz.exp" : "fuzz.qrs");

    LoadRequest request;
    InitLoadRequest(nullptr, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadQedFile(nullptr, &request, -1, nullptr);
    if (image >= 0)
        CorImgFree(image);

    ImageInfoRecord info {};
    GetQedFileInfo(nullptr, path.c_str(), &info);
    IsQedMultiFrame(path.c_str());
    LoadQedPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8);
    return 0;
}

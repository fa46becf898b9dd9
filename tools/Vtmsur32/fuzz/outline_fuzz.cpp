// The outline file reader under the fuzzer: every input decodes to a
// status, and the objects of a readable one lie in the input (four bytes a
// point, at most 32000 points an object), their names whole UTF-8 of at
// most 21 bytes.  A readable input, written again, reads back as the same
// points.
#include "outlinexchange.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<vtmsur::OutlineObject> objects;
    const vtmsur::OutlineRead r = vtmsur::DecodeOutlineFile(bytes, objects);
    if (r.status != vtmsur::OutlineStatus::ok && !objects.empty())
        std::abort();
    size_t points = 0;
    for (const vtmsur::OutlineObject& o : objects) {
        if (o.points.size() > static_cast<size_t>(vtmsur::kOutlineMaxPoints)
            || o.name.size() > vtmsur::kOutlineNameBytes || vtmsur::OutlineName(o.name) != o.name)
            std::abort();
        points += o.points.size();
    }
    if (points > size / 4 || objects.size() > size / 2)
        std::abort();
    if (objects.empty())
        return 0;
    std::vector<vtmsur::OutlineObject> again;
    if (vtmsur::DecodeOutlineFile(vtmsur::EncodeOutlineFile(objects), again).status != vtmsur::OutlineStatus::ok
        || again.size() != objects.size())
        std::abort();
    for (size_t i = 0; i < objects.size(); ++i)
        if (again[i].points != objects[i].points || again[i].name != objects[i].name)
            std::abort();
    return 0;
}

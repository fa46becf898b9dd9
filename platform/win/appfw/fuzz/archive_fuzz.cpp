// Fuzz target of the object archive's reader: the input is an object list
// of a small hierarchy (numbers, a string, a nested object, a counted
// array).  Whatever the bytes, reading throws ArchiveException or gives
// live objects; a list read whole is written again, and that archive reads
// back and writes again to the same bytes.
#include "appfw/archive.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace appfw;

namespace {

// Every object alive; the target deletes them itself, since a crafted list
// may hold one object many times or nest an object inside itself.
std::set<Object*> g_live;

class FzBase : public Object {
    APPFW_DECLARE_SERIAL(FzBase)
public:
    FzBase() { g_live.insert(this); }
    ~FzBase() override { g_live.erase(this); }
    void Serialize(Archive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int32_t value = 0;
};

class FzText : public FzBase {
    APPFW_DECLARE_SERIAL(FzText)
public:
    void Serialize(Archive& ar) override
    {
        FzBase::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteString(text);
        } else {
            if (ar.GetObjectSchema() != 2)
                throw ArchiveException(ArchiveException::badSchema);
            text = ar.ReadString();
        }
    }
    std::string text;
};

class FzNode : public FzBase {
    APPFW_DECLARE_SERIAL(FzNode)
public:
    void Serialize(Archive& ar) override
    {
        FzBase::Serialize(ar);
        if (ar.IsStoring())
            ar.WriteObject(child);
        else
            child = static_cast<FzBase*>(ar.ReadObject(FzBase::RuntimeClassOf()));
    }
    FzBase* child = nullptr; // not owned
};

class FzList : public FzBase {
    APPFW_DECLARE_SERIAL(FzList)
public:
    void Serialize(Archive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<uint32_t>(values.size()));
            for (double v : values)
                ar << v;
        } else {
            values.resize(ar.ReadCount());
            for (double& v : values)
                ar >> v;
        }
    }
    std::vector<double> values;
};

APPFW_IMPLEMENT_SERIAL(FzBase, Object, 1)
APPFW_IMPLEMENT_SERIAL(FzText, FzBase, 2)
APPFW_IMPLEMENT_SERIAL(FzNode, FzBase, 1)
APPFW_IMPLEMENT_SERIAL(FzList, FzBase, 1)

bool read(const uint8_t* data, size_t size, std::vector<Object*>& list)
{
    Archive in(data, size);
    try {
        SerializeObjectList(in, list);
        return true;
    } catch (const ArchiveException&) {
        return false;
    }
}

std::vector<uint8_t> write(std::vector<Object*>& list)
{
    std::vector<uint8_t> bytes;
    Archive out(bytes);
    SerializeObjectList(out, list);
    out.Close();
    return bytes;
}

// No pointer handed out, in the list or nested, may name a deleted object.
void checkLive(const std::vector<Object*>& list)
{
    for (Object* o : list)
        if (o && !g_live.count(o))
            std::abort();
    for (Object* o : g_live)
        if (auto* node = dynamic_cast<FzNode*>(o); node && node->child && !g_live.count(node->child))
            std::abort();
}

void deleteAll()
{
    while (!g_live.empty())
        delete *g_live.begin();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Object*> list;
    const bool whole = read(data, size, list);
    checkLive(list);
    if (whole) {
        try {
            const std::vector<uint8_t> first = write(list);
            std::vector<Object*> back;
            if (!read(first.data(), first.size(), back) || back.size() != list.size())
                std::abort();
            checkLive(back);
            if (write(back) != first)
                std::abort();
        } catch (const ArchiveException&) {
            std::abort(); // what was read must be writable
        }
    }
    deleteAll();
    return 0;
}

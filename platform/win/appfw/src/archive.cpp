// The class registry and the binary object archive (encoding: archive.h).
#include "appfw/archive.h"

#include <vtbase/text.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace appfw {

namespace {

constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// The class library refuses more entries than this in one archive.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
// The 16-bit length 0xFFFE after 0xFF marks a string of UTF-16 units.
constexpr uint16_t kWideMark = 0xFFFE;

[[noreturn]] void fail(ArchiveException::Cause cause, std::string what = {})
{
    throw ArchiveException(cause, std::move(what));
}

// Several modules may register a class of the same name (a tool loaded
// twice, a newer module beside an older one): the latest living
// registration answers, and the one before it comes back when it goes.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::string, std::vector<const RuntimeClass*>> byName;
};

// Never destroyed: registrations of modules unloaded at exit may outlive
// any static of this library.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

const RuntimeClass* findClass(std::string_view name)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto it = r.byName.find(std::string(name));
    return it == r.byName.end() || it->second.empty() ? nullptr : it->second.back();
}

const char* defaultText(ArchiveException::Cause cause)
{
    switch (cause) {
    case ArchiveException::readOnly:
        return "archive: wrong direction";
    case ArchiveException::endOfFile:
        return "archive: unexpected end of data";
    case ArchiveException::badIndex:
        return "archive: bad reference index";
    case ArchiveException::badClass:
        return "archive: bad class";
    case ArchiveException::badSchema:
        return "archive: unsupported schema";
    case ArchiveException::tooLarge:
        return "archive: length beyond the data";
    default:
        return "archive: failure";
    }
}

template<typename U> void putLE(Archive& ar, U v)
{
    uint8_t b[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    ar.Write(b, sizeof b);
}

template<typename U> U getLE(Archive& ar)
{
    uint8_t b[sizeof(U)];
    ar.Read(b, sizeof b);
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        v = static_cast<U>(v | static_cast<U>(b[i]) << (8 * i));
    return v;
}

// UTF-16LE units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(const std::string& bytes)
{
    const auto unit = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    };
    std::string out;
    vtbase::appendUtf8FromUtf16(out, bytes.size() / 2, unit);
    return out;
}

} // namespace

// ---- run-time classes ----------------------------------------------------

Object* RuntimeClass::CreateObject() const
{
    return create ? create() : nullptr;
}

bool RuntimeClass::IsDerivedFrom(const RuntimeClass* other) const
{
    for (const RuntimeClass* c = this; c && other; c = c->base)
        if (c == other)
            return true;
    return false;
}

const RuntimeClass* RuntimeClass::FromName(const char* name)
{
    return name ? findClass(name) : nullptr;
}

ClassRegistration::ClassRegistration(const RuntimeClass* cls)
    : m_class(cls)
{
    if (!m_class || !m_class->name)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.byName[m_class->name].push_back(m_class);
}

ClassRegistration::~ClassRegistration()
{
    if (!m_class || !m_class->name)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto it = r.byName.find(m_class->name);
    if (it == r.byName.end())
        return;
    std::vector<const RuntimeClass*>& stack = it->second;
    for (size_t i = stack.size(); i-- > 0;) {
        if (stack[i] == m_class) {
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (stack.empty())
        r.byName.erase(it);
}

const RuntimeClass* Object::RuntimeClassOf()
{
    // Never stored: the root is not creatable, so no archive names it.
    static const RuntimeClass record {"CObject", 0xFFFF, nullptr, nullptr};
    return &record;
}

const RuntimeClass* Object::GetRuntimeClass() const
{
    return RuntimeClassOf();
}

void Object::Serialize(Archive&)
{
}

bool Object::IsKindOf(const RuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

ArchiveException::ArchiveException(Cause cause, std::string what)
    : m_cause(cause)
    , m_what(what.empty() ? defaultText(cause) : std::move(what))
{
}

// ---- the archive ---------------------------------------------------------

// Storing maps each object and class record written to its index; loading
// keeps what each index names, in one table for classes and objects as
// the encoding numbers them together.
struct Archive::Maps {
    enum class Kind { none, cls, object, failed };
    struct Entry {
        const void* ptr;
        Kind kind;
        unsigned schema;
    };
    size_t start = 0; // storing: the vector's size when the archive began
    uint32_t next = 1;
    std::unordered_map<const void*, uint32_t> stored;
    std::vector<Entry> loaded {{nullptr, Kind::none, 0}};
    int depth = 0;

    uint32_t take()
    {
        if (next > kMaxMapCount)
            fail(ArchiveException::badIndex, "archive: more objects than an archive can number");
        return next++;
    }
    uint32_t add(const void* ptr, Kind kind, unsigned schema)
    {
        if (next > kMaxMapCount)
            fail(ArchiveException::badIndex, "archive: more objects than an archive can number");
        loaded.push_back({ptr, kind, schema});
        return next++;
    }
    const Entry& entry(uint32_t index, Kind kind) const
    {
        if (index == 0 || index >= loaded.size())
            fail(ArchiveException::badIndex, "archive: reference to index " + std::to_string(index) + ", not read");
        const Entry& e = loaded[index];
        if (e.kind == Kind::failed)
            fail(ArchiveException::badIndex, "archive: reference to an object that failed to load");
        if (e.kind != kind)
            fail(ArchiveException::badIndex,
                kind == Kind::cls ? "archive: class reference names an object"
                                  : "archive: object reference names a class");
        return e;
    }
};

Archive::Archive(std::vector<uint8_t>& out)
    : m_out(&out)
    , m_maps(new Maps)
{
    m_maps->start = out.size();
}

Archive::Archive(const uint8_t* data, size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
    , m_maps(new Maps)
{
}

Archive::~Archive()
{
    delete m_maps;
}

size_t Archive::Remaining() const
{
    return IsStoring() ? Position() : m_size - m_pos;
}

size_t Archive::Position() const
{
    return IsStoring() ? m_out->size() - m_maps->start : m_pos;
}

void Archive::Close()
{
    m_closed = true;
}

void Archive::Write(const void* data, size_t size)
{
    if (!IsStoring())
        fail(ArchiveException::readOnly, "archive: writing into a loading archive");
    if (m_closed)
        fail(ArchiveException::generic, "archive: writing after Close");
    if (size == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    m_out->insert(m_out->end(), p, p + size);
}

void Archive::Read(void* data, size_t size)
{
    if (IsStoring())
        fail(ArchiveException::readOnly, "archive: reading from a storing archive");
    if (m_closed)
        fail(ArchiveException::generic, "archive: reading after Close");
    if (size > m_size - m_pos)
        fail(ArchiveException::endOfFile);
    if (size == 0)
        return;
    std::memcpy(data, m_data + m_pos, size);
    m_pos += size;
}

Archive& Archive::operator<<(int8_t v)
{
    return *this << static_cast<uint8_t>(v);
}
Archive& Archive::operator<<(uint8_t v)
{
    return putLE(*this, v), *this;
}
Archive& Archive::operator<<(int16_t v)
{
    return *this << static_cast<uint16_t>(v);
}
Archive& Archive::operator<<(uint16_t v)
{
    return putLE(*this, v), *this;
}
Archive& Archive::operator<<(int32_t v)
{
    return *this << static_cast<uint32_t>(v);
}
Archive& Archive::operator<<(uint32_t v)
{
    return putLE(*this, v), *this;
}
Archive& Archive::operator<<(int64_t v)
{
    return *this << static_cast<uint64_t>(v);
}
Archive& Archive::operator<<(uint64_t v)
{
    return putLE(*this, v), *this;
}
Archive& Archive::operator<<(float v)
{
    return *this << std::bit_cast<uint32_t>(v);
}
Archive& Archive::operator<<(double v)
{
    return *this << std::bit_cast<uint64_t>(v);
}

Archive& Archive::operator>>(int8_t& v)
{
    return v = static_cast<int8_t>(getLE<uint8_t>(*this)), *this;
}
Archive& Archive::operator>>(uint8_t& v)
{
    return v = getLE<uint8_t>(*this), *this;
}
Archive& Archive::operator>>(int16_t& v)
{
    return v = static_cast<int16_t>(getLE<uint16_t>(*this)), *this;
}
Archive& Archive::operator>>(uint16_t& v)
{
    return v = getLE<uint16_t>(*this), *this;
}
Archive& Archive::operator>>(int32_t& v)
{
    return v = static_cast<int32_t>(getLE<uint32_t>(*this)), *this;
}
Archive& Archive::operator>>(uint32_t& v)
{
    return v = getLE<uint32_t>(*this), *this;
}
Archive& Archive::operator>>(int64_t& v)
{
    return v = static_cast<int64_t>(getLE<uint64_t>(*this)), *this;
}
Archive& Archive::operator>>(uint64_t& v)
{
    return v = getLE<uint64_t>(*this), *this;
}
Archive& Archive::operator>>(float& v)
{
    return v = std::bit_cast<float>(getLE<uint32_t>(*this)), *this;
}
Archive& Archive::operator>>(double& v)
{
    return v = std::bit_cast<double>(getLE<uint64_t>(*this)), *this;
}

// length < 0xFF: 8 bits; < 0xFFFE: 0xFF, 16 bits; else 0xFF 0xFFFF, 32 bits
// (0xFFFE in the 16-bit place is the mark of a UTF-16 string).
void Archive::WriteString(const std::string& text)
{
    const size_t n = text.size();
    if (n >= 0xFFFFFFFFu)
        fail(ArchiveException::tooLarge, "archive: string too long to store");
    if (n < 0xFF) {
        *this << static_cast<uint8_t>(n);
    } else if (n < kWideMark) {
        *this << uint8_t {0xFF} << static_cast<uint16_t>(n);
    } else {
        *this << uint8_t {0xFF} << uint16_t {0xFFFF} << static_cast<uint32_t>(n);
    }
    Write(text.data(), n);
}

// length [0xFF 0xFFFE (UTF-16 mark)] then 8 bits | 0xFF 16 bits | 0xFF 0xFFFF 32 bits
std::string Archive::ReadString()
{
    bool wide = false;
    uint64_t length = getLE<uint8_t>(*this);
    if (length == 0xFF) {
        length = getLE<uint16_t>(*this);
        if (length == kWideMark) {
            wide = true;
            length = getLE<uint8_t>(*this);
            if (length == 0xFF)
                length = getLE<uint16_t>(*this);
        }
        if (length == 0xFFFF)
            length = getLE<uint32_t>(*this);
    }
    // 0xFFFFFFFF announces a 64-bit length, which no data here can hold.
    const uint64_t bytes = wide ? 2 * length : length;
    if (length == 0xFFFFFFFFu || bytes > Remaining())
        fail(ArchiveException::tooLarge,
            "archive: string of " + std::to_string(length) + " characters, " + std::to_string(Remaining())
                + " bytes left");
    std::string text(static_cast<size_t>(bytes), '\0');
    Read(text.data(), text.size());
    return wide ? utf16ToUtf8(text) : text;
}

void Archive::WriteCount(uint32_t count)
{
    if (count < 0xFFFF)
        *this << static_cast<uint16_t>(count);
    else
        *this << uint16_t {0xFFFF} << count;
}

uint32_t Archive::ReadCount()
{
    uint32_t count = getLE<uint16_t>(*this);
    if (count == 0xFFFF)
        count = getLE<uint32_t>(*this);
    // Every element takes at least one byte.
    if (count > Remaining())
        fail(ArchiveException::tooLarge,
            "archive: count " + std::to_string(count) + ", " + std::to_string(Remaining()) + " bytes left");
    return count;
}

namespace {

// tag: index < 0x7FFF in 16 bits (classes with 0x8000), else 0x7FFF and
// 32 bits (classes with 0x80000000)
void writeTag(Archive& ar, uint32_t index, bool isClass)
{
    if (index < kBigObjectTag) {
        ar << static_cast<uint16_t>(isClass ? (kClassTag | index) : index);
    } else {
        ar << kBigObjectTag << (isClass ? (kBigClassTag | index) : index);
    }
}

} // namespace

void Archive::WriteObject(const Object* object)
{
    if (!IsStoring())
        fail(ArchiveException::readOnly, "archive: writing into a loading archive");
    Maps& maps = *m_maps;
    if (!object) {
        *this << kNullTag;
        return;
    }
    if (const auto it = maps.stored.find(object); it != maps.stored.end()) {
        writeTag(*this, it->second, false);
        return;
    }
    // What could not be read back is not written: a class without a
    // creator, a schema or name wider than its field, deeper nesting than
    // a reader accepts.
    const RuntimeClass* cls = object->GetRuntimeClass();
    if (!cls->create || !cls->name || std::strlen(cls->name) > 0xFFFF)
        fail(ArchiveException::badClass,
            std::string("archive: class ") + (cls->name ? cls->name : "without a name") + " cannot be stored");
    const size_t nameLength = std::strlen(cls->name);
    if (cls->schema > 0xFFFF)
        fail(ArchiveException::badSchema, std::string("archive: schema of ") + cls->name + " beyond 16 bits");
    if (maps.depth >= kMaxDepth)
        fail(ArchiveException::generic, "archive: objects nested deeper than " + std::to_string(kMaxDepth));

    if (const auto it = maps.stored.find(cls); it != maps.stored.end()) {
        writeTag(*this, it->second, true);
    } else {
        *this << kNewClassTag << static_cast<uint16_t>(cls->schema) << static_cast<uint16_t>(nameLength);
        Write(cls->name, nameLength);
        maps.stored[cls] = maps.take();
    }
    maps.stored[object] = maps.take();

    const unsigned savedSchema = m_schema;
    m_schema = cls->schema;
    ++maps.depth;
    try {
        const_cast<Object*>(object)->Serialize(*this);
    } catch (...) {
        --maps.depth;
        m_schema = savedSchema;
        throw;
    }
    --maps.depth;
    m_schema = savedSchema;
}

Object* Archive::ReadObject(const RuntimeClass* required)
{
    if (IsStoring())
        fail(ArchiveException::readOnly, "archive: reading from a storing archive");
    Maps& maps = *m_maps;
    const uint16_t shortTag = getLE<uint16_t>(*this);
    const uint32_t tag = shortTag == kBigObjectTag
        ? getLE<uint32_t>(*this)
        : static_cast<uint32_t>(shortTag & kClassTag) << 16 | static_cast<uint32_t>(shortTag & ~kClassTag & 0xFFFF);
    const uint32_t index = tag & ~kBigClassTag;

    if (!(tag & kBigClassTag)) {
        if (index == 0)
            return nullptr;
        auto* object = static_cast<Object*>(const_cast<void*>(maps.entry(index, Maps::Kind::object).ptr));
        if (required && !object->IsKindOf(required))
            fail(ArchiveException::badClass,
                std::string("archive: object of class ") + object->GetRuntimeClass()->name + " where " + required->name
                    + " is required");
        return object;
    }

    // new class: schema (16), name length (16), name
    const RuntimeClass* cls = nullptr;
    unsigned schema = 0;
    if (shortTag == kNewClassTag) {
        schema = getLE<uint16_t>(*this);
        const uint16_t nameLength = getLE<uint16_t>(*this);
        if (nameLength > Remaining())
            fail(ArchiveException::tooLarge, "archive: class name beyond the data");
        std::string name(nameLength, '\0');
        Read(name.data(), name.size());
        cls = name.find('\0') == std::string::npos ? findClass(name) : nullptr;
        if (!cls)
            fail(ArchiveException::badClass, "archive: unknown class \"" + name + "\"");
        maps.add(cls, Maps::Kind::cls, schema);
    } else {
        const Maps::Entry& e = maps.entry(index, Maps::Kind::cls);
        cls = static_cast<const RuntimeClass*>(e.ptr);
        schema = e.schema;
    }
    if (required && !cls->IsDerivedFrom(required))
        fail(ArchiveException::badClass,
            std::string("archive: class ") + cls->name + " where " + required->name + " is required");
    if (maps.depth >= kMaxDepth)
        fail(ArchiveException::generic, "archive: objects nested deeper than " + std::to_string(kMaxDepth));

    Object* object = cls->CreateObject();
    if (!object)
        fail(ArchiveException::badClass, std::string("archive: class ") + cls->name + " is not creatable");
    const unsigned savedSchema = m_schema;
    uint32_t objectIndex = 0;
    try {
        objectIndex = maps.add(object, Maps::Kind::object, 0);
        m_schema = schema;
        ++maps.depth;
        object->Serialize(*this);
    } catch (...) {
        if (objectIndex != 0) {
            --maps.depth;
            maps.loaded[objectIndex].kind = Maps::Kind::failed;
        }
        m_schema = savedSchema;
        delete object;
        throw;
    }
    --maps.depth;
    m_schema = savedSchema;
    return object;
}

void SerializeObjectList(Archive& ar, std::vector<Object*>& list)
{
    if (ar.IsStoring()) {
        if (list.size() > 0xFFFFFFFEu)
            throw ArchiveException(ArchiveException::tooLarge, "archive: list too long to store");
        ar.WriteCount(static_cast<uint32_t>(list.size()));
        for (const Object* object : list)
            ar.WriteObject(object);
        return;
    }
    const uint32_t count = ar.ReadCount();
    for (uint32_t i = 0; i < count; ++i) {
        // The slot first, so that an object read is never lost to a failed
        // growth of the list.
        list.push_back(nullptr);
        try {
            list.back() = ar.ReadObject(nullptr);
        } catch (...) {
            list.pop_back();
            throw;
        }
    }
}

} // namespace appfw

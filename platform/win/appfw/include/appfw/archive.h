// Serialisable objects and the binary object archive.
//
//   class Shape : public appfw::Object {
//       APPFW_DECLARE_SERIAL(Shape)
//   public:
//       void Serialize(appfw::Archive& ar) override
//       {
//           appfw::Object::Serialize(ar);
//           if (ar.IsStoring()) ar << m_width; else ar >> m_width;
//       }
//       int32_t m_width = 0;
//   };
//   APPFW_IMPLEMENT_SERIAL(Shape, appfw::Object, 1)   // in one .cpp
//
//   std::vector<uint8_t> bytes;
//   { appfw::Archive out(bytes); out.WriteObject(&shape); out.Close(); }
//   appfw::Archive in(bytes.data(), bytes.size());
//   Shape* back = static_cast<Shape*>(in.ReadObject(Shape::RuntimeClassOf()));
//
// Why this shape: overlays, their objects and other tool records are stored
// in image files, workspaces and on the clipboard in the byte encoding of
// the class library the program was first written for, and files written
// by earlier versions must stay readable.  The encoding, little-endian:
//
//   object tag (16 bits)     0x0000            null object
//                            0xFFFF            new class: schema (16 bits),
//                                              name length (16 bits), name
//                                              bytes (no terminator), then
//                                              the object's own record
//                            0x8000 | index    an object of a class seen
//                                              before (index of that class),
//                                              then the object's own record
//                            index < 0x7FFF    a reference back to an object
//                                              read before
//                            0x7FFF, 32 bits   a big tag: the same meanings
//                                              with a 32-bit index (class
//                                              references carry 0x80000000)
//   indices                  one counter shared by classes and objects,
//                            starting at 1 (0 is the null object)
//   count                    16 bits, or 0xFFFF then 32 bits
//   string                   length below 0xFF in 8 bits, or 0xFF then
//                            below 0xFFFE in 16 bits, or 0xFF 0xFFFF then
//                            32 bits; then the bytes (no terminator).
//                            0xFF 0xFFFE marks a string of UTF-16 units
//                            (the same length forms follow, counting
//                            units); it is read into UTF-8, never written
//
// Reading never trusts the bytes: every length and count is bounded by what
// remains, a class must be registered (created by name) and derived from
// the class the caller requires, and an index must name something read
// before (an object where an object is expected, a class where a class
// is).  Objects nest at most Archive::kMaxDepth deep, so crafted data
// cannot exhaust the stack through recursive Serialize calls.  Each
// failure throws ArchiveException, which never leaves the library that
// catches it (the edges of libraries answer codes).
//
// A back-reference gives the same pointer again: a list read may hold one
// object twice, and an object may be referred to by objects nested in it.
// A caller that takes ownership of what it read owns each pointer once.
//
// APPFW_IMPLEMENT_SERIAL goes in the namespace of the class, with the
// class's unqualified name (the name stored is the macro's argument).
#ifndef APPFW_ARCHIVE_H
#define APPFW_ARCHIVE_H

#include <vtsys/wintypes.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace appfw {

class Archive;
class Object;

// The run-time class record of a serialisable class: its name as stored,
// its schema, how to create it, and its base.  Records of classes declared
// with APPFW_IMPLEMENT_SERIAL are registered by name while their module is
// loaded and withdrawn when it is unloaded.
struct VTSYS_API RuntimeClass {
    const char* name;
    unsigned schema;
    Object* (*create)(); // null: not creatable by name
    const RuntimeClass* base;

    Object* CreateObject() const;
    // This class or one of its bases is `other` (false for null).
    bool IsDerivedFrom(const RuntimeClass* other) const;
    // The registered class of this name, or null.
    static const RuntimeClass* FromName(const char* name);
};

// Registers a class record for as long as the object lives (one static
// per class, made by APPFW_IMPLEMENT_SERIAL).  When two living records
// share a name, the one registered last is found; when it goes, the
// earlier one is found again.
class VTSYS_API ClassRegistration {
public:
    explicit ClassRegistration(const RuntimeClass* cls);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    const RuntimeClass* m_class;
};

// The root of serialisable classes; its record is named "CObject", the
// name the stored data and the walk up base classes stop at.
class VTSYS_API Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const RuntimeClass* GetRuntimeClass() const;
    // Writes or reads the object's own record; the root has none.
    virtual void Serialize(Archive& ar);
    bool IsKindOf(const RuntimeClass* cls) const;

    static const RuntimeClass* RuntimeClassOf();
};

class VTSYS_API ArchiveException : public std::exception {
public:
    enum Cause {
        generic = 1,
        readOnly,  // writing into a loading archive or the reverse
        endOfFile, // fewer bytes remain than the record needs
        badIndex,  // a reference to nothing read before
        badClass,  // unknown class, or not derived from the one required
        badSchema, // a stored schema the class does not read
        tooLarge,  // a length or count beyond the bytes that remain
    };
    explicit ArchiveException(Cause cause, std::string what = {});
    Cause cause() const { return m_cause; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Cause m_cause;
    std::string m_what;
};

// A storing archive appends to a byte vector; a loading archive reads a
// span it does not own (kept alive by the caller while the archive lives).
class VTSYS_API Archive {
public:
    explicit Archive(std::vector<uint8_t>& out);
    Archive(const uint8_t* data, size_t size);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Objects nest at most this deep, the outermost counting as one; a
    // deeper one throws ArchiveException::generic.
    static constexpr int kMaxDepth = 64;

    bool IsStoring() const { return m_out != nullptr; }
    bool IsLoading() const { return m_out == nullptr; }
    // Bytes not yet read (loading) or written so far (storing).
    size_t Remaining() const;
    size_t Position() const;
    // Ends the archive: nothing more may be written or read (throws
    // generic).  Storing writes straight into the vector, so after a throw
    // it holds a partial archive that the caller discards.
    void Close();
    // The schema of the object being read, as stored (storing: the class's).
    // The archive takes any stored schema; a Serialize that does not read
    // this one throws ArchiveException::badSchema.
    unsigned GetObjectSchema() const { return m_schema; }

    void Write(const void* data, size_t size);
    // Reads exactly size bytes or throws endOfFile.
    void Read(void* data, size_t size);

    Archive& operator<<(int8_t v);
    Archive& operator<<(uint8_t v);
    Archive& operator<<(int16_t v);
    Archive& operator<<(uint16_t v);
    Archive& operator<<(int32_t v);
    Archive& operator<<(uint32_t v);
    Archive& operator<<(int64_t v);
    Archive& operator<<(uint64_t v);
    Archive& operator<<(float v);
    Archive& operator<<(double v);
    Archive& operator>>(int8_t& v);
    Archive& operator>>(uint8_t& v);
    Archive& operator>>(int16_t& v);
    Archive& operator>>(uint16_t& v);
    Archive& operator>>(int32_t& v);
    Archive& operator>>(uint32_t& v);
    Archive& operator>>(int64_t& v);
    Archive& operator>>(uint64_t& v);
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);

    void WriteString(const std::string& text);
    // Reads a string; a length beyond the remaining bytes throws tooLarge.
    std::string ReadString();
    void WriteCount(uint32_t count);
    uint32_t ReadCount();

    // Writes the object tag and, on the first sight of an object, its
    // record (an object written twice is a reference the second time).
    void WriteObject(const Object* object);
    // Reads one object: null for the null tag; an object created by its
    // stored class name, read with its Serialize, that must derive from
    // `required` (null: any); or one read before.  Objects this archive
    // created belong to the caller once returned; on a throw, the object
    // being read is deleted and those returned earlier stay the caller's.
    Object* ReadObject(const RuntimeClass* required);

private:
    std::vector<uint8_t>* m_out = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    unsigned m_schema = 0;
    bool m_closed = false;
    struct Maps;
    Maps* m_maps;
};

// A list of objects as the class library stores it: the count, then each
// object with WriteObject.  Reading appends to `list` as it goes, so the
// objects read before a failure are in the list when the exception leaves.
VTSYS_API void SerializeObjectList(Archive& ar, std::vector<Object*>& list);

} // namespace appfw

#define APPFW_DECLARE_SERIAL(cls)                                                                                      \
public:                                                                                                                \
    static const ::appfw::RuntimeClass* RuntimeClassOf();                                                              \
    const ::appfw::RuntimeClass* GetRuntimeClass() const override                                                      \
    {                                                                                                                  \
        return RuntimeClassOf();                                                                                       \
    }                                                                                                                  \
    static ::appfw::Object* CreateObject();                                                                            \
                                                                                                                       \
private:

// One per class, in the .cpp of the module that holds the class.
#define APPFW_IMPLEMENT_SERIAL(cls, basecls, schemaNumber)                                                             \
    ::appfw::Object* cls::CreateObject()                                                                               \
    {                                                                                                                  \
        return new cls;                                                                                                \
    }                                                                                                                  \
    const ::appfw::RuntimeClass* cls::RuntimeClassOf()                                                                 \
    {                                                                                                                  \
        static const ::appfw::RuntimeClass record {#cls, schemaNumber, &cls::CreateObject, basecls::RuntimeClassOf()}; \
        return &record;                                                                                                \
    }                                                                                                                  \
    static const ::appfw::ClassRegistration cls##Registration_ {cls::RuntimeClassOf()};

#endif

// Compound files: a tree of named storages and streams inside one file (the
// structured-storage layout of OLE documents), read and written through
// libgsf behind this small interface of our own.
//
// Writing.  Storage::create writes to a temporary file beside the target;
// commit() completes the tree and renames the file over the target, and a
// storage dropped without commit removes the temporary file, so a failed
// save never leaves a partial file nor harms the file that was there.
// Streams of a storage being written are kept in memory until the storage is
// closed (a sub-storage by close() or when its owner drops it, the root by
// commit()), so a stream can be written, seeked, re-read and replaced while
// its storage is open.  A closed sub-storage is final: opening it again for
// writing fails.
//
// Reading.  Storage::open and Storage::openMemory read an existing file;
// streams are read with random access.  Names are at most 31 characters.
//
// Every object is owned by one std::unique_ptr; a stream or sub-storage must
// be dropped before its parent.  Nothing here is thread-safe: one thread
// works on one tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The interface is C++ inside the process: its objects never cross a
// process or a C caller.
#define VTSTG_API __attribute__((visibility("default")))

namespace vtstg {

constexpr size_t kMaxNameLength = 31;

// Seek origins.
enum class Origin { Begin = 0, Current = 1, End = 2 };

class VTSTG_API Stream {
public:
    virtual ~Stream() = default;
    // Bytes read (0 at the end), or -1 on a read error.
    virtual int64_t read(void* buffer, size_t count) = 0;
    // Bytes written, or -1 (a stream opened for reading).
    virtual int64_t write(const void* data, size_t count) = 0;
    // The new position, or -1 for a position before the start or past what
    // a reading stream holds.
    virtual int64_t seek(int64_t offset, Origin origin) = 0;
    virtual int64_t size() const = 0;
    virtual int64_t position() const = 0;
};

class VTSTG_API Storage {
public:
    virtual ~Storage() = default;

    // The root of a new compound file at path (written to a temporary file
    // until commit), or null with `error` set.
    static std::unique_ptr<Storage> create(const std::string& path, std::string* error = nullptr);
    // The root of an existing compound file, or null.
    static std::unique_ptr<Storage> open(const std::string& path, std::string* error = nullptr);
    // The root of a compound file held in memory (the bytes are copied).
    static std::unique_ptr<Storage> openMemory(const void* data, size_t size, std::string* error = nullptr);

    virtual bool writing() const = 0;

    // A new stream (replacing one of the same name) or sub-storage; null when
    // reading, for a bad name or a closed sub-storage.
    virtual std::unique_ptr<Stream> createStream(const std::string& name) = 0;
    virtual std::unique_ptr<Storage> createStorage(const std::string& name) = 0;
    // An existing stream or sub-storage, or null when there is none.  While
    // writing, streams written to this storage can be opened again.
    virtual std::unique_ptr<Stream> openStream(const std::string& name) = 0;
    virtual std::unique_ptr<Storage> openStorage(const std::string& name) = 0;
    // The names of the streams and of the sub-storages (reading only).
    virtual std::vector<std::string> streamNames() = 0;
    virtual std::vector<std::string> storageNames() = 0;

    // Root being written: writes the tree and renames the file over its
    // target.  False when anything failed; the target is then untouched.
    virtual bool commit() = 0;
};

// True when the file begins with the compound-file signature.
VTSTG_API bool isStorageFile(const std::string& path);

} // namespace vtstg

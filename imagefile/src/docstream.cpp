// Named streams that tools keep in workspace storages, the stream
// callbacks through which a pixel file is moved in and out of a stream, and
// the announcement of files being written or read (tool event 2018).
#include "docio_internal.h"

#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtstorage/storage.h"

#include <array>
#include <cstring>

namespace {

// Moves data between workspace storages and callers in two ways. The StdDoc functions open or
// create a stream by name, transfer it whole and report trouble to the user. The Stream callbacks
// work in pieces on a stream that is already open: StreamOpen puts it in a slot, the slot number
// serves reads, writes and seeks, and StreamClose frees the slot. The slot table is shared static
// state without a lock, so these calls belong on one thread. A separate function broadcasts file
// events to the tools.
constexpr const char kCannotRead[] = "The file cannot be read; it may be damaged.";
constexpr const char kCannotWrite[] = "The file cannot be written; the disk may be full or the file protected.";

vtstg::Storage* storageOf(void* handle)
{
    return static_cast<vtstg::Storage*>(handle);
}

bool usableName(LPCSTR name)
{
    return name && *name && std::strlen(name) <= vtstg::kMaxNameLength;
}

// Ten slots of streams for the transfers of the file-format library; one
// transfer at a time uses them (all on the user-interface thread).
std::array<vtstg::Stream*, 10>& slots()
{
    static std::array<vtstg::Stream*, 10> table {};
    return table;
}

// Gives null both for a number outside 0 to 9 and for a free slot, so the callbacks need just one
// test.
vtstg::Stream* slotStream(LONG slot)
{
    return slot >= 0 && slot < 10 ? slots()[static_cast<size_t>(slot)] : nullptr;
}

} // namespace

namespace stdfile {

void announceDocFileIo(HWND window, int kind, DOCFILEIO& record)
{
    if (!window || !IsWindow(window))
        return;
    BroadcastRequest request {};
    request.event = TE_DOC_FILE_IO;
    request.wParam = static_cast<WPARAM>(kind);
    request.lParam = reinterpret_cast<LPARAM>(&record);
    // SendMessage returns only after the message is handled, which is why the request may live on
    // this stack frame and point at the caller's record.
    SendMessage(window, MSG_APP_REQUEST, REQ_BROADCAST, reinterpret_cast<LPARAM>(&request));
}

} // namespace stdfile

using namespace stdfile;

VT_EXPORT LONG StdDocGetStreamSize(HWND window, void* storage, LPCSTR name)
try {
    // A name no compound file can hold names no stream.
    if (!storage || !usableName(name))
        return 0;
    // A missing stream answers 0, just as an empty one does; the result alone cannot tell them
    // apart.
    auto stream = storageOf(storage)->openStream(name);
    if (!stream)
        return 0;
    const int64_t size = stream->size();
    // The size must fit the signed 32-bit result, so a stream of 2 GB or more is an error and not
    // a truncated number.
    if (size < 0 || size > 0x7FFFFFFF) {
        showError(libraryWindow(window), kCannotRead);
        return STDFILE_FAILED;
    }
    return static_cast<LONG>(size);
}
VT_EXPORT_GUARD(STDFILE_FAILED)

VT_EXPORT LONG StdDocReadStream(HWND window, void* storage, LPCSTR name, void* buffer, LONG size)
try {
    if (!storage || !buffer || !usableName(name))
        return 0;
    auto stream = storageOf(storage)->openStream(name);
    if (!stream)
        return 0;
    const int64_t have = stream->size();
    // Here `size` is the buffer's capacity. A 300-byte stream is refused for a 200-byte buffer,
    // while a 100-byte stream is accepted and the length read is not reported, so callers ask for
    // the size first if they need it.
    if (have < 0 || size < 0 || have > size) {
        showError(libraryWindow(window), kCannotRead);
        return 0;
    }
    if (stream->read(buffer, static_cast<size_t>(have)) != have) {
        showError(libraryWindow(window), kCannotRead);
        return 0;
    }
    return 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG StdDocWriteStream(HWND window, void* storage, LPCSTR name, const void* data, LONG size)
try {
    // Null data is accepted with size 0, which creates an empty stream.
    if (!storage || size < 0 || (!data && size > 0))
        return 0;
    // An unusable name becomes a null stream, so it ends in the same message as a failed creation;
    // the bad arguments above return silently.
    auto stream = usableName(name) ? storageOf(storage)->createStream(name) : nullptr;
    if (!stream || stream->write(data, static_cast<size_t>(size)) != size) {
        showError(libraryWindow(window), kCannotWrite);
        return 0;
    }
    return 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG StreamOpen(StreamCallbackBlock* block, LONG, LONG)
{
    if (!block || !block->stream)
        return STDFILE_FAILED;
    auto& table = slots();
    // Takes the lowest free slot; with all ten in use the open fails and nothing is replaced.
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = static_cast<vtstg::Stream*>(block->stream);
            return static_cast<LONG>(i);
        }
    }
    return STDFILE_FAILED;
}

VT_EXPORT LONG StreamClose(LONG slot)
{
    // Closing a slot twice fails the second time, because the first close emptied it.
    if (!slotStream(slot))
        return STDFILE_FAILED;
    slots()[static_cast<size_t>(slot)] = nullptr; // the stream stays with its owner
    return 0;
}

VT_EXPORT LONG StreamRead(LONG slot, void* buffer, LONG count)
try {
    vtstg::Stream* s = slotStream(slot);
    if (!s || count < 0 || (!buffer && count))
        return STDFILE_FAILED;
    // Returns the count the stream reports, which the caller must compare with what it asked for;
    // unlike StdDocReadStream, a short read is not turned into an error here.
    return static_cast<LONG>(s->read(buffer, static_cast<size_t>(count)));
}
VT_EXPORT_GUARD(STDFILE_FAILED)

VT_EXPORT LONG StreamWrite(LONG slot, const void* buffer, LONG count)
try {
    vtstg::Stream* s = slotStream(slot);
    if (!s || count < 0 || (!buffer && count))
        return STDFILE_FAILED;
    return static_cast<LONG>(s->write(buffer, static_cast<size_t>(count)));
}
VT_EXPORT_GUARD(STDFILE_FAILED)

VT_EXPORT LONG StreamSeek(LONG slot, LONG offset, LONG origin)
try {
    vtstg::Stream* s = slotStream(slot);
    // The origin is checked before the cast, so only 0, 1 and 2 reach the enum.
    if (!s || origin < 0 || origin > 2)
        return STDFILE_FAILED;
    const int64_t pos = s->seek(static_cast<int64_t>(offset), static_cast<vtstg::Origin>(origin));
    // A position beyond 0x7FFFFFFF cannot be expressed in the result and is reported as -1, like a
    // failed seek.
    return pos < 0 || pos > 0x7FFFFFFF ? -1 : static_cast<LONG>(pos);
}
VT_EXPORT_GUARD(STDFILE_FAILED)

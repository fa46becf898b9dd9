// Overlays stored with images: a workspace stream named "StorageID=%d" or
// a private tag of a TIFF-family file of that number holds exactly the
// archive of the object attached to the image (one WriteObject: the class
// tag of "CkGraphOverlay", then the overlay's record).
//
// Who owns what.  A tool attaches an object to an image as a pointer-sized
// block of tagged data (process-local, so no address ever reaches a file);
// from then on the object belongs to that attachment.  Writing only reads
// the attachment.  Reading builds the new object aside and attaches it only
// when the whole block was read; an object attached before under the same
// tag is then deleted (it is replaced, and nothing else owns it).  A block
// that cannot be read leaves the image's attachment as it was and the user
// is told why.  The tool that keeps the attachment deletes the object when
// it takes it off the image.
#include "storage_internal.h"

#include "ksovr50/ovrstorage.h"

#include "corimg.h"
#include "vtfile32_docio.h"
#include "vtproto/appmsg.h"

#include <appfw/archive.h>

#include <cstdio>
#include <new>

namespace ksovr {

std::string archiveFailureText(int cause)
{
    switch (cause) {
    case appfw::ArchiveException::endOfFile:
        return "the stored data end early";
    case appfw::ArchiveException::badClass:
        return "it holds objects of a kind this program does not know here";
    case appfw::ArchiveException::badSchema:
        return "it was written by a version that this one cannot read";
    case appfw::ArchiveException::tooLarge:
        return "a stored length is larger than the data that follow";
    case appfw::ArchiveException::badIndex:
        return "it refers to an object that is not there";
    default:
        return "the stored data are damaged";
    }
}

bool readArchivedObject(const uint8_t* data, size_t size, const CRuntimeClass* cls, CObject*& object, std::string& why)
{
    object = nullptr;
    if (!data || size == 0) {
        why = "nothing is stored";
        return false;
    }
    try {
        appfw::Archive in(data, size);
        CObject* read = in.ReadObject(cls);
        if (!read) {
            why = "nothing is stored";
            return false;
        }
        object = read;
        return true;
    } catch (const appfw::ArchiveException& e) {
        why = archiveFailureText(e.cause());
    } catch (const std::bad_alloc&) {
        why = "there is not enough memory";
    } catch (...) {
        why = "the stored data are damaged";
    }
    return false;
}

void tellUser(HWND window, const std::string& title, const std::string& text)
{
    const bool unattended
        = !window || !IsWindow(window) || SendMessage(window, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0;
    if (unattended) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return;
    }
    MessageBox(window, text.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace ksovr

namespace {

using namespace ksovr;

bool kindHandled(int kind, const DOCFILEIO* io)
{
    return io && !io->perFrame && (kind == DOCFILEIO_WORKSPACE || kind == DOCFILEIO_TIFF);
}

// The object attached to the image under `tag`, or null.
CObject* attachedObject(CORIMG image, LONG tag)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) != 0 || size != static_cast<LONG>(sizeof(void*)))
        return nullptr;
    void* pointer = nullptr;
    if (CorImgGetData(image, tag, &pointer) != 0)
        return nullptr;
    return static_cast<CObject*>(pointer);
}

// The stored block of the request, or false (the file library has said why
// when it failed; an empty answer means nothing is stored).
bool readBlock(int kind, const DOCFILEIO& io, const CString& name, UINT storageId, std::vector<uint8_t>& bytes)
{
    const LONG size = kind == DOCFILEIO_WORKSPACE ? StdDocGetStreamSize(io.window, io.handle, name.c_str())
                                                  : StdFileGetTagSize(0, io.handle, static_cast<WORD>(storageId));
    if (size <= 0)
        return false;
    if (static_cast<size_t>(size) > kMaxStoredBlock) {
        tellUser(io.window, "Overlay",
            "The overlay stored with this image is larger than any overlay; the image is opened without it.");
        return false;
    }
    bytes.assign(static_cast<size_t>(size), 0);
    const LONG ok = kind == DOCFILEIO_WORKSPACE
        ? StdDocReadStream(io.window, io.handle, name.c_str(), bytes.data(), size)
        : StdFileReadTag(0, io.handle, static_cast<WORD>(storageId), bytes.data(), size);
    return ok != 0;
}

} // namespace

KSOVR_API void PfxGenStorageName(CString& name, UINT storageId)
{
    char text[32];
    std::snprintf(text, sizeof text, "StorageID=%d", static_cast<int>(storageId));
    name = text;
}

KSOVR_API BOOL PfxWriteObjectToFile(int kind, DOCFILEIO* io, UINT storageId, int imageTag)
try {
    if (!kindHandled(kind, io) || (kind == DOCFILEIO_TIFF && storageId > 0xFFFF))
        return FALSE;
    CString name;
    PfxGenStorageName(name, storageId);
    const CObject* object = attachedObject(io->image, imageTag);
    if (!object)
        return FALSE;
    // The whole block is made before the stream or tag is touched, so a
    // failing archive leaves what the file held.
    std::vector<uint8_t> bytes;
    {
        appfw::Archive out(bytes);
        out.WriteObject(object);
        out.Close();
    }
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return FALSE;
    const LONG size = static_cast<LONG>(bytes.size());
    const LONG ok = kind == DOCFILEIO_WORKSPACE
        ? StdDocWriteStream(io->window, io->handle, name.c_str(), bytes.data(), size)
        : StdFileWriteTag(0, io->handle, static_cast<WORD>(storageId), bytes.data(), size);
    return ok != 0 ? TRUE : FALSE;
} catch (...) {
    return FALSE;
}

KSOVR_API BOOL PfxReadObjectFromFile(
    int kind, DOCFILEIO* io, UINT storageId, int imageTag, CObject*& object, const CRuntimeClass* cls)
try {
    object = nullptr;
    if (!kindHandled(kind, io) || (kind == DOCFILEIO_TIFF && storageId > 0xFFFF))
        return FALSE;
    CString name;
    PfxGenStorageName(name, storageId);
    std::vector<uint8_t> bytes;
    if (!readBlock(kind, *io, name, storageId, bytes))
        return FALSE;
    CObject* read = nullptr;
    std::string why;
    if (!readArchivedObject(bytes.data(), bytes.size(), cls, read, why)) {
        tellUser(io->window, "Overlay",
            "The overlay stored with this image cannot be read (" + why + "); the image is opened without it.");
        return FALSE;
    }
    // Attach the new object, then let go of the one it replaces.
    CObject* previous = attachedObject(io->image, imageTag);
    void* pointer = read;
    if (CorImgSetLocalData(io->image, &pointer, static_cast<LONG>(sizeof pointer), imageTag, -1) != 0) {
        delete read;
        return FALSE;
    }
    if (previous && previous != read)
        delete previous;
    object = read;
    return TRUE;
} catch (...) {
    object = nullptr;
    return FALSE;
}

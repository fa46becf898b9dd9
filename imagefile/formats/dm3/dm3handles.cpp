// The DM3 handle interface: one process-wide Dm3Reader maps file and image
// handles to the model's shared objects.  Handles run from 1 and are never
// reused; every exported function catches what the tag library raises and
// answers with a status, so nothing crosses the library's edge.
#include "dm3model.h"

#include "vtfile32_dm3.h"
#include "vtbase/text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vtfmt::dm3 {

namespace {

// Each thread keeps its own words for its last Dm3OpenFile call, so an open on one thread cannot
// overwrite the text another thread is about to fetch through dm3LastOpenError.
thread_local std::string t_lastOpenError;

// The counter value that ends the supply of handles. take() stops at it without moving on, so
// 0xFFFFFFFE is the last handle given out and the counter never wraps round to 0, the value that
// means none.
constexpr uint32_t kNoHandleLeft = 0xFFFFFFFF;

class Dm3Reader {
public:
    Dm3Reader()
    {
        // The tag library's lock outlives this object, whose destruction
        // still releases tag trees at unload.
        (void)TagLibraryLock();
    }
    ~Dm3Reader()
    {
        m_images.clear();
        m_files.clear();
    }

    std::mutex m_mutex;
    std::map<uint32_t, std::shared_ptr<CImageFileInfo>> m_files;
    std::map<uint32_t, std::shared_ptr<CImageInfo>> m_images;
    uint32_t m_nextFile = 1;
    uint32_t m_nextImage = 1;

    // A handle from the counter, used up whatever follows; 0 when none is left.
    static uint32_t take(uint32_t& counter) { return counter == kNoHandleLeft ? 0 : counter++; }

    // The pointer is borrowed from the map and holds only while the mutex is held and the entry
    // stays. It is null for an unknown handle, which callers turn into DM3_BAD_HANDLE.
    CImageInfo* image(DWORD handle)
    {
        auto it = m_images.find(handle);
        return it == m_images.end() ? nullptr : it->second.get();
    }
};

Dm3Reader& reader()
{
    static Dm3Reader instance;
    return instance;
}

// UTF-16 to UTF-8; false for a lone surrogate.
bool utf8FromWide(const uint16_t* wide, std::string& out)
{
    for (size_t i = 0; wide[i] != 0; ++i) {
        uint32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Reading one unit ahead stays inside the string: if the high surrogate is the last
            // unit, `low` is the terminating zero and the range test refuses it.
            const uint32_t low = wide[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // For example 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i below skips the low half, which would otherwise be refused as
            // a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        vtbase::appendUtf8(out, c);
    }
    return true;
}

std::string atByte(uint64_t position)
{
    return position == TagException::kNoPosition ? std::string() : " at byte " + std::to_string(position);
}

std::string tagErrorWords(const TagException& e)
{
    const std::string where = atByte(e.position());
    switch (e.facility()) {
    case kFacilityEndOfStream:
        return "the DM3 tag tree is damaged" + where + " (the file ends there)";
    case kFacilityTag:
        return "the DM3 tag tree is damaged" + where + " (tag error " + std::to_string(e.code()) + ")";
    default:
        return "the DM3 tag tree is damaged" + where + " (" + e.what() + ")";
    }
}

// Opens the file and reads its tag tree; throws, or sets the error words
// and answers null.
std::shared_ptr<CImageFileInfo> openTagFile(const uint16_t* path)
{
    // The path must not be empty, because front() on an empty string is undefined; Dm3OpenFile
    // checks this before calling.
    std::string name;
    if (!utf8FromWide(path, name)) {
        t_lastOpenError = "the file name is not valid text";
        return nullptr;
    }
    if (name.front() != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            t_lastOpenError = std::string("the current folder is unknown: ") + std::strerror(errno);
            return nullptr;
        }
        name = std::string(cwd) + "/" + name;
    }
    if (name.size() >= PATH_MAX) {
        t_lastOpenError = "the full path is too long";
        return nullptr;
    }
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
        t_lastOpenError = std::string("the file cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    // stat follows symbolic links, so a link to a regular file passes. Folders, pipes and devices
    // are turned away here, before the open, which on a pipe could block while the reader's lock
    // is held.
    if (!S_ISREG(st.st_mode)) {
        t_lastOpenError = "the path names no regular file";
        return nullptr;
    }
    // Cleared first so that a null result without a system reason can be told from one that has
    // it; an old value would otherwise show up in the message.
    errno = 0;
    SinkRef source = FileSinkObj::open(name);
    if (!source) {
        // Saved at once, since building the message string may allocate and change errno.
        const int error = errno;
        t_lastOpenError = "the file cannot be opened";
        if (error != 0)
            t_lastOpenError += std::string(": ") + std::strerror(error);
        return nullptr;
    }
    TagGroup root = NewTagGroup();
    TagStream stream(source);
    // The tree is read lazily, so success here does not prove all of it sound: damage in a group
    // may only surface when Dm3GetImage reads that image's tags.
    if (!ReadTagFile(root, stream, lazy_level_LAZY)) {
        t_lastOpenError = "the file holds no tags";
        return nullptr;
    }
    auto file = std::make_shared<CImageFileInfo>();
    file->m_rootGroup = root;
    file->ScanImageList();
    return file;
}

void fillRecord(const CImageInfo& info, Dm3ImageRecord& r)
{
    // Everything starts as zero, so an absent value is 0, a null pointer or an unset flag, and the
    // code below only fills in what the image has.
    std::memset(&r, 0, sizeof r);
    r.dimensionCount = info.m_dimensionCount;
    for (uint32_t i = 0; i < info.m_dimensionCount && i < 4; ++i)
        r.dimensions[i] = info.m_dimensions[i];
    r.dataLayout = static_cast<WORD>(info.m_dataLayout);
    if (const ImageDataTypeDesc* type = info.m_dataType) {
        // The file's own code: codes sharing a descriptor (5 and 3, 8 and
        // 23) stay apart.
        r.dataType = info.m_dataTypeCode;
        r.components = type->components;
        r.elementSize = type->elementSize;
        const int shape = static_cast<int>(type->shape);
        if (shape >= 1 && shape <= 4)
            r.shape[shape - 1] = 1;
        const int number = static_cast<int>(type->numberClass);
        if (number >= 0 && number <= 4)
            r.numberClass[number] = 1;
    }
    if (info.m_calibrationsPresent && info.m_calibration) {
        const CImageInfo::CImageCalibrationInfo& c = *info.m_calibration;
        r.calibrationsPresent = 1;
        r.calibration[0][0] = c.intensity.origin;
        r.calibration[0][1] = c.intensity.scale;
        // Row 0 is the intensity and axis i goes to row i + 1, so an image with two axes fills
        // rows 0, 1 and 2.
        for (uint32_t i = 0; i < c.axisCount && i < 5; ++i) {
            r.calibration[i + 1][0] = c.axes[i].origin;
            r.calibration[i + 1][1] = c.axes[i].scale;
        }
    }
    if (const CImageInfo::CImageMicroscopeInfo* m = info.m_microscope.get()) {
        using B = CImageInfo::CImageMicroscopeInfo;
        // The record gets pointers into the image's own strings, not copies. They hold only until
        // Dm3ReleaseImage or Dm3CloseFile drops the image, so a caller that needs the text longer
        // must copy it.
        auto text = [m](int bit, const std::u16string& s) {
            return m->present[bit] ? reinterpret_cast<const uint16_t*>(s.c_str()) : nullptr;
        };
        r.csMm = m->present[B::CsMm] ? m->csMm : 0;
        r.illuminationMode = text(B::IlluminationMode, m->illuminationMode);
        r.indicatedMagnification = m->present[B::IndicatedMagnification] ? m->indicatedMagnification : 0;
        r.name = text(B::Name, m->name);
        r.operationMode = text(B::OperationMode, m->operationMode);
        r.operatorName = text(B::Operator, m->operatorName);
        r.specimen = text(B::Specimen, m->specimen);
        r.voltage = m->present[B::Voltage] ? m->voltage : 0;
        // A stored 0 and a missing number look alike in the value fields; these flags tell them
        // apart.
        for (int bit = 0; bit < 8; ++bit)
            r.present[bit] = m->present[bit] ? 1 : 0;
    }
    if (info.m_displayLimitsPresent) {
        r.highLimit = info.m_highLimit;
        r.lowLimit = info.m_lowLimit;
        r.limitsPresent = 1;
    }
}

// Element size times the dimensions, false when it does not fit 64 bits.
bool neededBytes(const CImageInfo& info, uint64_t& bytes, uint64_t& elements)
{
    // No dimensions means no elements, not one. For 512 by 256 with an element size of 2, elements
    // becomes 131072 and bytes 262144; without a data type, bytes is 0.
    elements = info.m_dimensionCount == 0 ? 0 : 1;
    for (uint32_t i = 0; i < info.m_dimensionCount; ++i)
        if (__builtin_mul_overflow(elements, uint64_t(info.m_dimensions[i]), &elements))
            return false;
    const uint64_t size = info.m_dataType ? info.m_dataType->elementSize : 0;
    return !__builtin_mul_overflow(elements, size, &bytes);
}

LONG readImageData(const CImageInfo& info, void* buffer, uint64_t bytes, uint64_t* written)
{
    uint64_t needed = 0, elements = 0;
    if (!neededBytes(info, needed, elements))
        return DM3_READ_FAILED;
    // A null buffer counts as having no room, so it gets DM3_SMALL_BUFFER unless the image needs
    // no bytes.
    if (!buffer)
        bytes = 0;
    if (bytes < needed)
        return DM3_SMALL_BUFFER;
    // The array type takes a 32-bit element count, so a larger product is refused rather than cut
    // off by the cast below. An image without a data type passes the size test, with needed at 0,
    // and ends here.
    if (!info.m_dataType || !info.m_dataGroup || elements > UINT32_MAX)
        return DM3_READ_FAILED;
    // Data layout 2 holds its elements in the first component's type.
    const ImageDataTypeDesc* element = info.m_dataType;
    uint32_t code = info.m_dataTypeCode;
    if (info.m_dataLayout == 2) {
        if (!element->component)
            return DM3_READ_FAILED;
        code = element->component->code;
    }
    const TagDataType type = TagTypeForImageDataType(code);
    if (!type.hasBody())
        return DM3_READ_FAILED;
    // Gives the library a real address when the buffer is null, which at this point means that
    // needed is 0.
    uint8_t none = 0;
    uint64_t stored = 0;
    move_converter copy;
    if (!GetTagValueAtPath(info.m_dataGroup, "Data", MakeArrayType(type, static_cast<uint32_t>(elements)),
            buffer ? buffer : &none, needed, copy, &stored))
        return DM3_READ_FAILED;
    if (written)
        *written = stored;
    return DM3_OK;
}

LONG imageText(const CImageInfo& info, LONG kind, DWORD axis, std::u16string& text)
{
    switch (kind) {
    case DM3_TEXT_DESCRIPTION:
        text = info.m_description;
        return DM3_OK;
    case DM3_TEXT_FORMAT:
        text = info.m_format;
        return DM3_OK;
    case DM3_TEXT_DATA_TYPE:
        // A type without a name leaves the text empty and still answers DM3_OK. Going through
        // unsigned char keeps bytes above 127 from being sign-extended into 0xFFxx units.
        if (info.m_dataType && info.m_dataType->name)
            for (const char* c = info.m_dataType->name; *c; ++c)
                text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        return DM3_OK;
    case DM3_TEXT_INTENSITY_UNITS:
        if (info.m_calibration)
            text = info.m_calibration->intensity.units;
        return DM3_OK;
    case DM3_TEXT_AXIS_UNITS:
        if (axis >= info.m_dimensionCount)
            return DM3_BAD_AXIS;
        if (info.m_calibration && axis < info.m_calibration->axisCount)
            text = info.m_calibration->axes[axis].units;
        return DM3_OK;
    default:
        return DM3_BAD_KIND;
    }
}

// Runs `body` under the reader's lock; whatever it raises becomes `failed`.
template<class Body> LONG guarded(LONG failed, Body body)
{
    try {
        // The mutex is not recursive, so a body must not call an exported function again: it would
        // lock itself out. The lock covers the whole body, so a slow open holds up calls from
        // other threads.
        std::lock_guard<std::mutex> lock(reader().m_mutex);
        return body(reader());
    } catch (...) {
        return failed;
    }
}

} // namespace

std::string dm3LastOpenError()
{
    return t_lastOpenError;
}

} // namespace vtfmt::dm3

using namespace vtfmt::dm3;

VT_EXPORT LONG Dm3OpenFile(const uint16_t* path, DWORD* file)
{
    t_lastOpenError.clear();
    return guarded(DM3_CANNOT_OPEN, [&](Dm3Reader& r) -> LONG {
        // Taken before any check, so a failed open also uses up a number: if the first open fails,
        // the next one that succeeds gets handle 2.
        const uint32_t handle = Dm3Reader::take(r.m_nextFile);
        if (handle == 0) {
            t_lastOpenError = "no file handle is left";
            return DM3_NO_HANDLE;
        }
        if (!path || path[0] == 0) {
            t_lastOpenError = "the file name is empty";
            return DM3_CANNOT_OPEN;
        }
        if (!file) {
            t_lastOpenError = "no place for the file handle was given";
            return DM3_CANNOT_OPEN;
        }
        std::shared_ptr<CImageFileInfo> info;
        // Exceptions are caught here because guarded() would give only the bare status and lose
        // the reason. `info` stays null after each of them, which the test below turns into
        // DM3_CANNOT_OPEN.
        try {
            info = openTagFile(path);
        } catch (const TagException& e) {
            t_lastOpenError = tagErrorWords(e);
        } catch (const std::bad_alloc&) {
            t_lastOpenError = "there is not enough memory for the DM3 tag tree";
        } catch (const std::exception& e) {
            t_lastOpenError = std::string("the DM3 tag tree cannot be read: ") + e.what();
        }
        if (!info)
            return DM3_CANNOT_OPEN;
        // Entered in the map before the caller's variable is set, so if the insertion throws,
        // *file is left as it was.
        r.m_files.emplace(handle, std::move(info));
        *file = handle;
        return DM3_OK;
    });
}

VT_EXPORT LONG Dm3CloseFile(DWORD file)
{
    return guarded(DM3_BAD_HANDLE, [&](Dm3Reader& r) -> LONG {
        auto it = r.m_files.find(file);
        if (it == r.m_files.end())
            return DM3_BAD_HANDLE;
        // Images go with their file, so their handles answer DM3_BAD_HANDLE from now on. erase()
        // hands back the next iterator, since the erased one may no longer be advanced.
        for (auto image = r.m_images.begin(); image != r.m_images.end();)
            image = image->second->m_fileHandle == file ? r.m_images.erase(image) : std::next(image);
        r.m_files.erase(it);
        return DM3_OK;
    });
}

VT_EXPORT LONG Dm3GetImageCount(DWORD file, DWORD* counts)
{
    return guarded(DM3_BAD_HANDLE, [&](Dm3Reader& r) -> LONG {
        auto it = r.m_files.find(file);
        if (it == r.m_files.end() || !counts)
            return DM3_BAD_HANDLE;
        counts[0] = it->second->m_imageCount;
        counts[1] = it->second->m_thumbnailCount;
        return DM3_OK;
    });
}

VT_EXPORT LONG Dm3GetImage(DWORD file, DWORD number, DWORD* image)
{
    return guarded(DM3_CANNOT_OPEN, [&](Dm3Reader& r) -> LONG {
        const uint32_t handle = Dm3Reader::take(r.m_nextImage);
        if (handle == 0)
            return DM3_NO_HANDLE;
        auto it = r.m_files.find(file);
        if (it == r.m_files.end() || !image)
            return DM3_BAD_HANDLE;
        const CImageFileInfo& f = *it->second;
        // `number` counts from 0 and skips thumbnails; m_imagePositions turns it into a place in
        // the ImageList.
        if (number >= f.m_imageCount || number >= f.m_imagePositions.size())
            return DM3_BAD_IMAGE;
        const uint32_t position = f.m_imagePositions[number];
        TagGroup group = f.m_imageList ? f.m_imageList->GetTagGroup(position) : TagGroup();
        auto info = std::make_shared<CImageInfo>(position, file, std::move(group));
        // A damaged lazy group or too many dimensions: the handle is used
        // up and nothing is entered.
        info->ReadImageTags(f.m_rootGroup);
        r.m_images.emplace(handle, std::move(info));
        *image = handle;
        return DM3_OK;
    });
}

VT_EXPORT LONG Dm3ReleaseImage(DWORD image)
{
    return guarded(
        DM3_BAD_HANDLE, [&](Dm3Reader& r) -> LONG { return r.m_images.erase(image) == 1 ? DM3_OK : DM3_BAD_HANDLE; });
}

VT_EXPORT LONG Dm3GetImageInfo(DWORD image, Dm3ImageRecord* record)
{
    return guarded(DM3_BAD_HANDLE, [&](Dm3Reader& r) -> LONG {
        const CImageInfo* info = r.image(image);
        if (!info || !record)
            return DM3_BAD_HANDLE;
        fillRecord(*info, *record);
        return DM3_OK;
    });
}

VT_EXPORT LONG Dm3ReadImageData(DWORD image, void* buffer, uint64_t bytes, uint64_t* written)
{
    return guarded(DM3_READ_FAILED, [&](Dm3Reader& r) -> LONG {
        const CImageInfo* info = r.image(image);
        if (!info)
            return DM3_BAD_HANDLE;
        return readImageData(*info, buffer, bytes, written);
    });
}

VT_EXPORT LONG Dm3GetImageText(DWORD image, LONG kind, uint16_t* buffer, DWORD capacity, DWORD* length, DWORD axis)
{
    return guarded(DM3_BAD_HANDLE, [&](Dm3Reader& r) -> LONG {
        const CImageInfo* info = r.image(image);
        if (!info || !length)
            return DM3_BAD_HANDLE;
        std::u16string text;
        if (const LONG status = imageText(*info, kind, axis, text); status != DM3_OK)
            return status;
        if (!buffer)
            capacity = 0;
        // Lengths count 16-bit units and no terminating zero is written: a text of 5 units fits a
        // capacity of 5 and copies 10 bytes. When it does not fit, *length is left untouched, so
        // the needed size is not reported.
        if (text.size() > capacity)
            return DM3_SMALL_BUFFER;
        if (!text.empty())
            std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
        *length = static_cast<DWORD>(text.size());
        return DM3_OK;
    });
}

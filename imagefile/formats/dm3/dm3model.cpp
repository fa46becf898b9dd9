// The DM3 image information model: the image list of a file with its
// thumbnails left out, and the tags of one image (data type, dimensions,
// calibrations, microscope values, texts, display limits).
#include "dm3model.h"

#include <algorithm>
#include <stdexcept>

namespace vtfmt::dm3 {

namespace {

// Numbers shown as text never need more characters than this.
constexpr uint32_t kNumberTextCharacters = 256;

// A negative count becomes 0 and one above 32 bits becomes UINT32_MAX, so the unsigned arithmetic
// in ScanImageList starts from values that did not wrap.
uint32_t clampedCount(long count)
{
    if (count <= 0)
        return 0;
    return static_cast<uint64_t>(count) > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

// One value of the scalar type T: `get(buffer, capacity, converter,
// written)` converts a tag into the buffer, and `value` takes it only when
// the whole value was written.
template<typename T, typename Get> bool readScalar(const Get& get, T& value)
{
    T v = 0;
    uint64_t written = 0;
    move_converter copy;
    // A conversion that wrote fewer or more bytes than T holds counts as a failure, and `value`
    // then keeps what the caller put there. ReadImageTags relies on this for its default dimension
    // of 1.
    if (!get(&v, sizeof v, copy, &written) || written != sizeof v)
        return false;
    value = v;
    return true;
}

template<typename T>
bool readScalarAt(const TagGroup& group, const std::string& path, const TagDataType& type, T& value)
{
    return group
        && readScalar(
            [&](void* buffer, uint64_t capacity, generic_converter& converter, uint64_t* written) {
                return GetTagValueAtPath(group, path, type, buffer, capacity, converter, written);
            },
            value);
}

bool readUInt32Element(const TagGroup& list, long index, uint32_t& value)
{
    return list
        && readScalar(
            [&](void* buffer, uint64_t capacity, generic_converter& converter, uint64_t* written) {
                return list->GetTagValue(index, TagTypeUInt32(), buffer, capacity, converter, written);
            },
            value);
}

bool isTextArray(const TagDataType& type, int32_t elementWord)
{
    const std::vector<int32_t>& words = type.words();
    return words.size() == 3 && words[0] == 20 && words[1] == elementWord;
}

} // namespace

bool readUInt32At(const TagGroup& group, const std::string& path, uint32_t& value)
{
    return readScalarAt(group, path, TagTypeUInt32(), value);
}

bool readDoubleAt(const TagGroup& group, const std::string& path, double& value)
{
    return readScalarAt(group, path, TagTypeDouble(), value);
}

bool readTextAt(const TagGroup& group, const std::string& path, std::u16string& value)
{
    if (!group)
        return false;
    // Held from the lookup to the copy, so the index found still fits the group when the value is
    // read. ReadImageTags calls in here with the lock already held, so it must be one the same
    // thread can take again.
    TagLock lock(TagLibraryLock());
    const TagPathResult found = FindTagPath(group, path);
    if (found.index < 0 || found.index >= found.group->NumberOfElements() || found.group->IsTagGroup(found.index))
        return false;
    TagGroup holder = found.group;
    const long index = found.index;
    const TagDataType type = holder->GetTagDataType(index);
    move_converter copy;
    uint64_t written = 0;
    // Wide text (an array of unsigned 16-bit values) is copied as it is;
    // 8-bit text is widened here, since a library conversion between the
    // two arrays would clamp bytes above 127 as signed numbers.
    if (isTextArray(type, 4)) {
        std::u16string text(type.ArrayCount(), u'\0');
        if (!holder->GetTagValue(index, type, text.data(), text.size() * 2, copy, &written))
            return false;
        text.resize(written / 2);
        value = std::move(text);
        return true;
    }
    if (isTextArray(type, 9)) {
        std::string bytes(type.ArrayCount(), '\0');
        if (!holder->GetTagValue(index, type, bytes.data(), bytes.size(), copy, &written))
            return false;
        std::u16string text;
        text.reserve(written);
        // Each byte becomes the unit of the same number: 0xB5 gives 0x00B5, where a signed char
        // would give 0xFFB5.
        for (size_t i = 0; i < written; ++i)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
        value = std::move(text);
        return true;
    }
    // Anything else (a number) as the library writes it as text.
    const TagDataType wide = WideTextType(kNumberTextCharacters);
    if (!holder->CanConvertTag(index, wide))
        return false;
    // The limit is in bytes: 256 units of two bytes make 512. A longer result is refused whole
    // rather than cut short.
    const uint64_t bytes = holder->GetConvertedLength(index, wide);
    if (bytes > uint64_t(kNumberTextCharacters) * 2)
        return false;
    std::u16string text(static_cast<size_t>(bytes / 2), u'\0');
    if (!holder->GetTagValue(index, wide, text.data(), text.size() * 2, copy, &written))
        return false;
    text.resize(std::min<uint64_t>(written / 2, text.size()));
    // Zero units at the end of the converted text are dropped here. The two array branches above
    // keep the zeros they were given.
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    value = std::move(text);
    return true;
}

// ---- the file

void CImageFileInfo::ScanImageList()
{
    if (!m_rootGroup)
        throw std::runtime_error("No file tags.");
    TagLock lock(TagLibraryLock());
    m_imageList = GetTagListAtPath(m_rootGroup, "ImageList");
    const uint32_t entries = m_imageList ? clampedCount(m_imageList->NumberOfElements()) : 0;

    m_thumbnailPositions.clear();
    m_imagePositions.clear();
    if (TagGroup thumbnails = GetTagListAtPath(m_rootGroup, "Thumbnails")) {
        m_thumbnailCount = clampedCount(thumbnails->NumberOfElements());
        // More thumbnails than entries leaves no image rather than a count
        // that wrapped around.
        m_imageCount = entries > m_thumbnailCount ? entries - m_thumbnailCount : 0;
        // A thumbnail without an entry group or a readable ImageIndex still lowers the image count
        // but names no position, so m_thumbnailPositions can be shorter than m_thumbnailCount.
        for (uint32_t i = 0; i < m_thumbnailCount; ++i) {
            uint32_t position = 0;
            if (TagGroup entry = thumbnails->GetTagGroup(i); entry && readUInt32At(entry, "ImageIndex", position))
                m_thumbnailPositions.push_back(position);
        }
    } else {
        m_thumbnailCount = 0;
        m_imageCount = entries;
    }

    // Image k is the k-th entry, in list order, that no thumbnail names.
    std::vector<uint32_t> named = m_thumbnailPositions;
    // Sorted because the loop uses binary_search; working on a copy leaves m_thumbnailPositions in
    // list order.
    std::sort(named.begin(), named.end());
    m_imagePositions.reserve(m_imageCount);
    // 64 bits wide so that counting past UINT32_MAX cannot wrap to 0 and hand out a position
    // twice.
    uint64_t p = 0;
    // With 4 entries and one thumbnail naming position 0, the 3 images land at 1, 2 and 3. No more
    // positions are skipped than thumbnails were subtracted, so each result stays below the number
    // of entries.
    for (uint32_t k = 0; k < m_imageCount; ++k) {
        while (p <= UINT32_MAX && std::binary_search(named.begin(), named.end(), static_cast<uint32_t>(p)))
            ++p;
        m_imagePositions.push_back(static_cast<uint32_t>(std::min<uint64_t>(p, UINT32_MAX)));
        ++p;
    }
}

// ---- one image

CImageInfo::CImageInfo(uint32_t position, uint32_t fileHandle, TagGroup imageGroup)
    : m_imageGroup(std::move(imageGroup))
    , m_imagePosition(position)
    , m_fileHandle(fileHandle)
{
}

void CImageInfo::ReadImageTags(const TagGroup& root)
{
    TagLock lock(TagLibraryLock());
    m_displayLimitsPresent = FindDisplayLimits(root) == 0;
    readTextAt(m_imageGroup, "Description", m_description);

    m_dataGroup = m_imageGroup ? GetTagGroupAtPath(m_imageGroup, "ImageData") : TagGroup();
    m_dataType = nullptr;
    m_dataLayout = 1;
    m_dimensionCount = 0;
    // Without ImageData only the description and the display limits have been read; m_microscope
    // and m_calibration are not created, which is why their users test for null.
    if (!m_dataGroup)
        return;

    uint32_t code = 0;
    if (readUInt32At(m_dataGroup, "DataType", code)) {
        m_dataTypeCode = code;
        m_dataType = ImageDataTypeForCode(code);
        if (code == 5)
            m_dataLayout = 2;
    }

    if (TagGroup dimensions = GetTagListAtPath(m_dataGroup, "Dimensions")) {
        const long count = dimensions->NumberOfElements();
        // Four is the most that fillRecord copies. The exception leaves through Dm3GetImage, where
        // guarded() turns it into DM3_CANNOT_OPEN.
        if (count >= 5)
            throw std::runtime_error("Too many dimensions.");
        m_dimensionCount = clampedCount(count);
        m_calibration = std::make_shared<CImageCalibrationInfo>();
        m_calibration->axes = std::make_shared<CCalibrationInfo[]>(m_dimensionCount);
        m_calibration->axisCount = m_dimensionCount;
        m_dimensions = std::make_shared<uint32_t[]>(m_dimensionCount);
        for (uint32_t i = 0; i < m_dimensionCount; ++i) {
            // A size of 1 leaves the element product of neededBytes unchanged if the stored size
            // cannot be read.
            m_dimensions[i] = 1;
            readUInt32Element(dimensions, i, m_dimensions[i]);
        }
    }

    m_tagsGroup = m_imageGroup ? GetTagGroupAtPath(m_imageGroup, "ImageTags") : TagGroup();
    if (!readTextAt(m_tagsGroup, "Meta Data:Format", m_format)) {
        // With no readable format, one is chosen from the dimensions: 1024 by 1 is a Spectrum,
        // 1024 by 1024 an Image. With 0 or 4 dimensions the text stays as it was.
        switch (m_dimensionCount) {
        case 1:
            m_format = u"Spectrum";
            break;
        case 2:
            m_format = m_dimensions[1] == 1 ? u"Spectrum" : u"Image";
            break;
        case 3:
            m_format = u"Spectrum image";
            break;
        default:
            break;
        }
    }

    // Made even when there is no ImageTags group: the readers answer false for a null group, which
    // leaves every present flag false.
    m_microscope = std::make_shared<CImageMicroscopeInfo>();
    ReadMicroscopeInfo(m_tagsGroup, *m_microscope);

    TagGroup calibrations = GetTagGroupAtPath(m_dataGroup, "Calibrations");
    if (calibrations && m_calibration) {
        m_calibrationsPresent
            = ReadCalibration(GetTagGroupAtPath(calibrations, "Brightness"), m_calibration->intensity);
        // The flag ends up true only if the intensity and every axis were read in full; the first
        // axis that fails stops the loop. Without a Dimension list an empty group is passed, which
        // ReadCalibration refuses.
        if (m_calibrationsPresent) {
            TagGroup axes = GetTagListAtPath(calibrations, "Dimension");
            for (uint32_t i = 0; i < m_dimensionCount && m_calibrationsPresent; ++i)
                m_calibrationsPresent
                    = ReadCalibration(axes ? axes->GetTagGroup(i) : TagGroup(), m_calibration->axes[i]);
        }
    }
}

// Answers 0 when both limits were found, 7 when there is no root or no DocumentObjectList, and 8
// otherwise; ReadImageTags only asks whether it is 0.
int CImageInfo::FindDisplayLimits(const TagGroup& root)
{
    // The limits belong to the document part of the file: a document
    // object names an image source, whose ImageRef is the ImageList
    // position of the image it shows.
    if (!root)
        return 7;
    TagLock lock(TagLibraryLock());
    TagGroup documents = GetTagListAtPath(root, "DocumentObjectList");
    if (!documents)
        return 7;
    TagGroup sources = GetTagListAtPath(root, "ImageSourceList");
    const long count = documents->NumberOfElements();
    for (long i = 0; i < count; ++i) {
        TagGroup document = documents->GetTagGroup(i);
        uint32_t source = 0;
        if (!document || !sources || !readUInt32At(document, "ImageSource", source))
            continue;
        uint32_t ref = 0;
        TagGroup entry = sources->GetTagGroup(source);
        // For the image at position 1, a document whose ImageSource is 0 matches if entry 0 of
        // ImageSourceList has ImageRef 1. m_imagePosition counts thumbnails too, unlike the number
        // given to Dm3GetImage.
        if (!entry || !readUInt32At(entry, "ImageRef", ref) || ref != m_imagePosition)
            continue;
        TagGroup display = GetTagGroupAtPath(document, "ImageDisplayInfo");
        const bool high = readDoubleAt(display, "HighLimit", m_highLimit);
        const bool low = readDoubleAt(display, "LowLimit", m_lowLimit);
        // The first matching document decides, even when it lacks a limit; later ones are not
        // looked at. One limit alone may already be stored, so m_highLimit and m_lowLimit count
        // only with m_displayLimitsPresent.
        return high && low ? 0 : 8;
    }
    return 8;
}

bool CImageInfo::ReadCalibration(const TagGroup& group, CCalibrationInfo& destination)
{
    if (!group)
        return false;
    // Stops at the first part that fails, so `destination` may be partly filled after false. A
    // group without Units fails as well, even with a good origin and scale.
    return readDoubleAt(group, "Origin", destination.origin) && readDoubleAt(group, "Scale", destination.scale)
        && readTextAt(group, "Units", destination.units);
}

void CImageInfo::ReadMicroscopeInfo(const TagGroup& tags, CImageMicroscopeInfo& m)
{
    static const std::string prefix = "Microscope Info";
    using B = CImageMicroscopeInfo;
    // Colons separate the levels of a path, so this looks in the Microscope Info group under
    // ImageTags. A failed read leaves the field alone and clears its flag, which fillRecord turns
    // into 0 or a null pointer.
    m.present[B::CsMm] = readDoubleAt(tags, prefix + ":Cs(mm)", m.csMm);
    m.present[B::IlluminationMode] = readTextAt(tags, prefix + ":Illumination Mode", m.illuminationMode);
    m.present[B::IndicatedMagnification]
        = readDoubleAt(tags, prefix + ":IndicatedMagnification", m.indicatedMagnification);
    m.present[B::Name] = readTextAt(tags, prefix + ":Name", m.name);
    m.present[B::OperationMode] = readTextAt(tags, prefix + ":Operation Mode", m.operationMode);
    m.present[B::Operator] = readTextAt(tags, prefix + ":Operator", m.operatorName);
    m.present[B::Specimen] = readTextAt(tags, prefix + ":Specimen", m.specimen);
    m.present[B::Voltage] = readDoubleAt(tags, prefix + ":Voltage", m.voltage);
}

} // namespace vtfmt::dm3

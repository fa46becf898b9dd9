// Copying the properties of one image or frame to another, configuration
// records hung on windows, and filling a record from "name=value" text.
#include "vtutil/imageprops.h"

#include "display_internal.h"
#include "opxcal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

const VtStringEntry kLabels[] = {
    {IDS_DESCRIPTION_LABEL, "Description: "},
    {IDS_TITLE_LABEL, "Title: "},
};

const struct LabelRegistrar {
    LabelRegistrar() { vtsysRegisterStringTable(kLabels, kLabels, sizeof kLabels / sizeof kLabels[0]); }
} g_labels;

std::string loadLabel(UINT id)
{
    char text[160];
    const int n = LoadString(
        vtsysModuleFromAddress(reinterpret_cast<const void*>(&KsCopyImageProperties)), id, text, sizeof text);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// Tagged-data sizes of the copy tables; kText is a terminated string copied
// with its terminator.
constexpr LONG kText = -1;

struct FrameTag {
    LONG tag;
    LONG size;
};

// ---- Tag copying -----------------------------------------------------------

// One tagged block of frame `sf` (or of the image, frame -1) of `source`
// onto `target`; only a present block is written.  `result` receives the
// core's answer to the write.
void copyTag(CORIMG target, int tf, CORIMG source, int sf, LONG tag, LONG size, int& result)
{
    LONG have = 0;
    const bool image = sf < 0;
    if ((image ? CorImgGetDataSize(source, tag, &have) : CorImgGetFrameDataSize(source, tag, sf, &have)) != 0)
        return;
    std::vector<BYTE> bytes;
    try {
        bytes.assign(static_cast<size_t>(std::max(have, size)) + 1, 0);
    } catch (const std::bad_alloc&) {
        result = COR_ERR_NO_MEMORY;
        return;
    }
    if ((image ? CorImgGetData(source, tag, bytes.data()) : CorImgGetFrameData(source, tag, sf, bytes.data())) != 0)
        return;
    // A text goes over with its length plus terminator, whatever the block's
    // size; a fixed record with the size its readers expect.
    const LONG count = size == kText
        ? static_cast<LONG>(strnlen(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(have)) + 1)
        : size;
    result = image ? CorImgSetData(target, bytes.data(), count, tag)
                   : CorImgSetFrameData(target, bytes.data(), count, tag, tf);
}

// The frame's pseudo-colour table is a pointer to 768 bytes owned by the
// frame: the target gets its own copy, which the core then owns and frees.
void copyColourTable(CORIMG target, int tf, CORIMG source, int sf, int& result)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(source, COR_TAG_LUT_PTR, sf, &size) != 0 || size != static_cast<LONG>(sizeof(void*)))
        return;
    const BYTE* table = nullptr;
    if (CorImgGetFrameData(source, COR_TAG_LUT_PTR, sf, &table) != 0 || !table)
        return;
    auto* copy = static_cast<BYTE*>(CorImgAlloc(COR_MEM_FIXED, 768));
    if (!copy) {
        result = COR_ERR_NO_MEMORY;
        return;
    }
    std::memcpy(copy, table, 768);
    result = CorImgSetFrameData(target, &copy, sizeof copy, COR_TAG_LUT_PTR, tf);
    if (result != 0)
        CorImgFreeMem(copy);
}

// A date in file-time form (2) when the source has one, else as text (0).
void copyDate(CORIMG target, int getCode, int setCode, LONG frameArg, LONG targetFrameArg, CORIMG source, int& result)
{
    FILETIME time {};
    if (CorImgControl(source, getCode, 2, frameArg, &time) == 0) {
        result = CorImgControl(target, setCode, 2, targetFrameArg, &time);
        return;
    }
    if (getCode != COR_CTL_DATE)
        return; // frame dates have no text form
    char text[COR_MAX_TEXT] = "";
    if (CorImgControl(source, getCode, 0, sizeof text, text) == 0 && text[0])
        result = CorImgControl(target, setCode, 0, 0, text);
}

void copyLabelledText(CORIMG target, CORIMG source, int getCode, int setCode, UINT label)
{
    const LONG length = CorImgControl(source, getCode | COR_CTL_TEXT_LENGTH, 0, 0, nullptr);
    if (length <= 1)
        return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (CorImgControl(source, getCode, 0, static_cast<LONG>(text.size()), text.data()) != 0)
        return;
    text.resize(strnlen(text.c_str(), text.size()));
    const std::string value = loadLabel(label) + text;
    CorImgControl(target, setCode, 0, 0, const_cast<char*>(value.c_str()));
}

// The colour profile travels through the colour-management tool, bound by
// the display code; without the tool the target keeps no profile.
int copyColourProfile(CORIMG target, CORIMG source)
{
    vtdisplay::loadColourManagement();
    const auto set = vtdisplay::state().cmm.set;
    if (!set)
        return 0;
    set(20, static_cast<short>(source), "");
    return set(21, static_cast<short>(target), "");
}

// ---- Field descriptions ------------------------------------------------------

struct Field {
    char type;
    size_t count;
    size_t offset;
    std::string name;
};

// The runs of a text between any of the separators, empty ones left out.
std::vector<std::string> tokensOf(const std::string& text, const char* separators)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// "<type><count>,<name>" entries separated by ';'.
std::vector<Field> parseFields(const char* description)
{
    std::vector<Field> fields;
    size_t offset = 0;
    for (const std::string& entry : tokensOf(description ? description : "", ";")) {
        const size_t comma = entry.find(',');
        if (comma == std::string::npos)
            continue;
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(entry[0])));
        const long count = std::strtol(entry.c_str() + 1, nullptr, 10);
        if ((type != 's' && type != 'd' && type != 'l') || count <= 0)
            continue;
        const size_t bytes = type == 's' ? static_cast<size_t>(count) : 4 * static_cast<size_t>(count);
        fields.push_back({type, static_cast<size_t>(count), offset, entry.substr(comma + 1)});
        offset += bytes;
    }
    return fields;
}

} // namespace

VT_EXPORT int KsCopyImageProperties(CORIMG target, CORIMG source, BOOL copyIntensity)
{
    const bool sameType = CorImgTypeOf(target) == CorImgTypeOf(source);
    if (OPXCAL spatial = OpxCalGetSpatial(source))
        OpxCalSetSpatial(target, spatial);
    if (copyIntensity && sameType)
        if (OPXCAL intensity = OpxCalGetIntensity(source))
            OpxCalSetIntensity(target, intensity);
    if (sameType) {
        COR_DISPLAY_RANGE range;
        if (CorImgControl(source, COR_CTL_DISPLAY_RANGE, 0, 0, &range) == 0)
            CorImgControl(target, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    }
    int ignored = 0;
    copyTag(target, -1, source, -1, -550, 416, ignored);
    copyTag(target, -1, source, -1, -868, 4, ignored);
    copyDate(target, COR_CTL_DATE, COR_CTL_SET_DATE, 0, 0, source, ignored);
    copyLabelledText(target, source, COR_CTL_COMMENT, COR_CTL_SET_COMMENT, IDS_DESCRIPTION_LABEL);
    copyLabelledText(target, source, COR_CTL_TITLE, COR_CTL_SET_TITLE, IDS_TITLE_LABEL);
    copyLabelledText(target, source, COR_CTL_AUTHOR, COR_CTL_SET_AUTHOR, IDS_TITLE_LABEL);
    LONG profileSize = 0;
    if (CorImgGetDataSize(source, -856, &profileSize) != 0)
        return 1;
    return copyColourProfile(target, source);
}

VT_EXPORT int KsCopyFrameChannelProps(CORIMG target, int targetFrame, CORIMG source, int sourceFrame)
{
    if (targetFrame < 0 || sourceFrame < 0)
        return COR_ERR_BAD_PARAMETER;
    int result = 0;
    copyTag(target, targetFrame, source, sourceFrame, -879, 8, result);
    copyTag(target, targetFrame, source, sourceFrame, -864, 8, result);
    copyTag(target, targetFrame, source, sourceFrame, -878, kText, result);
    copyColourTable(target, targetFrame, source, sourceFrame, result);
    return result;
}

VT_EXPORT int KsCopyFramePropsExcChannel(CORIMG target, int targetFrame, CORIMG source, int sourceFrame)
{
    if (targetFrame < 0 || sourceFrame < 0)
        return COR_ERR_BAD_PARAMETER;
    static constexpr FrameTag kBefore[]
        = {{-549, 312}, {-882, 8}, {-881, 8}, {-880, 8}, {-875, kText}, {-877, 8}, {-876, 8}, {-862, 8}, {-863, 8}};
    static constexpr FrameTag kAfter[] = {{-854, 8}, {-853, 8}, {-852, 8}, {-851, 8}, {-850, 24}, {-849, 16},
        {-848, 16}, {-844, kText}, {-843, kText}, {-842, kText}, {-841, kText}, {-840, kText}};
    int result = 0;
    for (const FrameTag& t : kBefore)
        copyTag(target, targetFrame, source, sourceFrame, t.tag, t.size, result);
    copyDate(target, COR_CTL_FRAME_DATE, COR_CTL_SET_FRAME_DATE, sourceFrame, targetFrame, source, result);
    for (const FrameTag& t : kAfter)
        copyTag(target, targetFrame, source, sourceFrame, t.tag, t.size, result);
    return result;
}

VT_EXPORT int KsCopyFrameProperties(CORIMG target, int targetFrame, CORIMG source, int sourceFrame)
{
    KsCopyFrameChannelProps(target, targetFrame, source, sourceFrame);
    return KsCopyFramePropsExcChannel(target, targetFrame, source, sourceFrame);
}

VT_EXPORT void* CreateCnf(HWND window, LPCSTR* propertyName, DWORD size)
{
    if (window && (!propertyName || !*propertyName))
        return nullptr;
    void* record = CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, size);
    if (!record)
        return nullptr;
    if (window && !SetProp(window, *propertyName, static_cast<HANDLE>(record))) {
        CorImgFreeMem(record);
        return nullptr;
    }
    return record;
}

VT_EXPORT void* GetCnf(HWND window, LPCSTR* propertyName)
{
    if (!window || !propertyName || !*propertyName)
        return nullptr;
    return static_cast<void*>(GetProp(window, *propertyName));
}

VT_EXPORT BOOL SetCnf(HWND window, LPCSTR* propertyName, void* record)
{
    if (!window || !propertyName || !*propertyName)
        return FALSE;
    return SetProp(window, *propertyName, static_cast<HANDLE>(record)) ? TRUE : FALSE;
}

VT_EXPORT void DestroyCnf(HWND window, LPCSTR* propertyName)
{
    if (!window || !propertyName || !*propertyName)
        return;
    if (void* record = static_cast<void*>(RemoveProp(window, *propertyName)))
        CorImgFreeMem(record);
}

VT_EXPORT int fillStructureFromString(void* record, LPCSTR description, LPCSTR text)
{
    if (!record || !text)
        return 1;
    const std::vector<Field> fields = parseFields(description);
    auto* base = static_cast<char*>(record);
    for (const std::string& pair : tokensOf(text, ", ")) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = pair.substr(0, eq);
        const std::string value = pair.substr(eq + 1);
        auto field = std::find_if(fields.begin(), fields.end(),
            [&](const Field& f) { return strcasecmp(f.name.c_str(), name.c_str()) == 0; });
        if (field == fields.end())
            continue;
        char* at = base + field->offset;
        if (field->type == 's') {
            // The field holds count bytes: a longer value is cut to leave
            // room for the terminator instead of running into the next field.
            const size_t n = std::min(value.size(), field->count - 1);
            std::memcpy(at, value.data(), n);
            at[n] = '\0';
        } else {
            const int32_t number = static_cast<int32_t>(std::atoi(value.c_str()));
            std::memcpy(at, &number, sizeof number);
        }
    }
    return 1;
}

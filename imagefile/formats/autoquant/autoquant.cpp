// AutoQuant DEB/AVZ volumes: a raw voxel file and its ".aqh" text header
// (layout in autoquant_internal.h).  The planes become the frames of one
// 8-bit or float image, each tagged with its Z position and the optics of
// the acquisition.
#include "autoquant_internal.h"

#include "formats.h"

#include "vtutil/datafile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vtfmt;

namespace autoquant {

namespace {

// A header is a few hundred bytes; anything far larger is not one.
constexpr uint64_t kHeaderLimit = 1 << 20;

// Where the value of `key` starts: after the first line end that follows
// the key, blanks, tabs and line ends skipped; npos when the key is absent.
size_t valueStart(const std::string& text, const char* key)
{
    size_t at = text.find(key);
    if (at == std::string::npos)
        return at;
    // AutoQuant writes CR LF; a header that lost its CRs still ends each
    // line with LF.
    at = text.find_first_of("\r\n", at + std::strlen(key));
    if (at == std::string::npos)
        return at;
    at = text.find_first_not_of("\r\n\t ", at);
    return at == std::string::npos ? text.size() : at;
}

// The number after a key, a leading '+' allowed: false when none stands
// there.
template<typename T> bool numberAfter(const std::string& text, const char* key, T& value)
{
    const size_t at = valueStart(text, key);
    if (at == std::string::npos)
        return false;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    if (first < last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end != first;
}

bool readWhole(const std::string& text, const char* key, LONG& out)
{
    long long value = 0;
    if (!numberAfter(text, key, value) || value < 1 || value > std::numeric_limits<LONG>::max())
        return false;
    out = static_cast<LONG>(value);
    return true;
}

bool readDecimal(const std::string& text, const char* key, double& out)
{
    double value = 0;
    if (!numberAfter(text, key, value) || !std::isfinite(value) || value < 0)
        return false;
    out = value;
    return true;
}

} // namespace

LONG parseAqhText(const std::string& text, AqhHeader& header)
{
    AqhHeader h;
    const bool ok = readWhole(text, "[width - x]", h.width) && readWhole(text, "[height - y]", h.height)
        && readWhole(text, "[depth - z]", h.depth) && readDecimal(text, "[x-pixel size - micrometers]", h.pixelWidth)
        && readDecimal(text, "[y-pixel size - micrometers]", h.pixelHeight)
        && (readDecimal(text, "[z-slice spacing - nanometers]", h.spacing)
            || readDecimal(text, "[z-slice spacing - micrometers]", h.spacing))
        && readDecimal(text, "[emission wavelength]", h.wavelength)
        && readDecimal(text, "[numerical aperature]", h.aperture)
        && readDecimal(text, "[refractive index]", h.refractiveIndex);
    if (!ok)
        return kStatusDamaged;
    header = h;
    return 0;
}

LONG readAqhHeader(HWND window, bool tell, const std::string& headerPath, AqhHeader& header)
{
    BinaryFile file;
    if (!file.open(headerPath.c_str())) {
        if (tell)
            showReadError(window, kTextNoHeaderFile, headerPath.c_str());
        return kStatusCancelled;
    }
    std::string text;
    if (!file.readAll(text, kHeaderLimit))
        return kStatusDamaged;
    return parseAqhText(text, header);
}

int debVoxelType(const AqhHeader& header, uint64_t bytes)
{
    uint64_t plane = 0, voxels = 0;
    if (header.width < 1 || header.height < 1 || header.depth < 1
        || __builtin_mul_overflow(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.height), &plane)
        || __builtin_mul_overflow(plane, static_cast<uint64_t>(header.depth), &voxels))
        return -1;
    if (bytes / voxels == 4)
        return IMC_FLOAT;
    return bytes == voxels ? IMC_GRAY : -1;
}

namespace {

void tellEndsEarly(HWND window, const std::string& path)
{
    showReadError(window, kStatusEndsEarly, path.c_str());
}

// The header and the data file of a volume, checked against each other:
// the voxel type, and sizes the image core can hold.  A failure has been
// shown when `tell` and is given as a status.
struct Volume {
    AqhHeader header;
    BinaryFile data;
    int type = IMC_GRAY;
    LONG row = 0;
    uint64_t planeBytes = 0;
};

// 0; the header's status (-1 after the missing-header message, -7 damaged,
// not yet shown); or -2 after a message about the data file.
constexpr LONG kDataRefused = -2;

LONG openVolume(HWND window, bool tell, const std::string& path, Volume& v)
{
    const LONG status = readAqhHeader(window, tell, path + ".aqh", v.header);
    if (status < 0)
        return status;
    if (!v.data.open(path.c_str())) {
        if (tell)
            showReadError(window, kStatusCannotOpen, path.c_str());
        return kDataRefused;
    }
    const int type = debVoxelType(v.header, v.data.size());
    uint64_t voxels = 0;
    if (type < 0) {
        // Fewer bytes than voxels: the data is cut short.
        const bool short8 = !__builtin_mul_overflow(static_cast<uint64_t>(v.header.width) * v.header.height,
                                static_cast<uint64_t>(v.header.depth), &voxels)
            && v.data.size() < voxels;
        if (tell) {
            if (short8)
                tellEndsEarly(window, path);
            else
                showReadError(window, kStatusDamaged, path.c_str());
        }
        return kDataRefused;
    }
    if (!dimensionsAllowed(static_cast<uint64_t>(v.header.width), static_cast<uint64_t>(v.header.height), 1, type)) {
        if (tell)
            showReadError(window, kStatusDamaged, path.c_str());
        return kDataRefused;
    }
    v.type = type;
    v.row = rowBytes(v.header.width, type);
    v.planeBytes = static_cast<uint64_t>(v.row) * static_cast<uint64_t>(v.header.height);
    return 0;
}

// Reads plane `plane` of the data file into frame `frame` of the image.
// false on a read failure.
bool readPlane(Volume& v, CORIMG image, int frame, LONG plane)
{
    Area area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    if (!area || !v.data.seek(v.planeBytes * static_cast<uint64_t>(plane)))
        return false;
    for (LONG y = 0; y < v.header.height; ++y) {
        void* row = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (!row || !v.data.read(row, static_cast<size_t>(v.row)))
            return false;
    }
    return true;
}

} // namespace

void fillVolumeInfo(ImageInfoRecord& info, LPCSTR path, LONG width, LONG height, int type, LONG frames)
{
    describeFile(info, path, width, height, type, type == IMC_FLOAT ? 32 : 8, 0.0, 255.0, frames);
}

LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const std::string path = request->Path;
    Volume v;
    const LONG status = openVolume(mainWindow, true, path, v);
    if (status == kStatusCancelled || status == kDataRefused)
        return kStatusCancelled;
    if (status < 0) {
        showReadError(mainWindow, status, path.c_str());
        return status;
    }
    const AqhHeader& h = v.header;
    FrameChoice choice;
    if (!chooseFrames(*request, target, h.depth, choice))
        return kStatusCancelled;
    Progress report(progress, path.c_str());
    report.range(choice.toLoad);

    MadeImage made;
    const CORIMG image = imageToFill(
        mainWindow, target, made, h.width, h.height, choice.toLoad, v.type, Frames::AtLeast, path.c_str());
    if (image < 0)
        return kStatusCancelled;

    for (LONG i = 0; i < choice.toLoad; ++i) {
        const int frame = static_cast<int>(i);
        if (!readPlane(v, image, frame, choice.fileFrame(i))) {
            showReadError(mainWindow, kStatusReadError, path.c_str());
            return kStatusCancelled;
        }
        // The Z of the first loaded plane is 0 whichever plane of the file
        // it is.
        setFrameDouble(image, frame, kTagZ, static_cast<double>(i) * h.spacing);
        setFrameDouble(image, frame, kTagWavelength, h.wavelength);
        setFrameDouble(image, frame, kTagAperture, h.aperture);
        setFrameDouble(image, frame, kTagRefractiveIndex, h.refractiveIndex);
        if (report.report(i + 1))
            return kStatusCancelled;
    }
    v.data.close();
    offerPixelSize(mainWindow, image, path.c_str(), h.pixelWidth, h.pixelHeight, "um");
    applyStretch(image);
    return finishLoad(mainWindow, image, made, report, path.c_str(), choice, h.depth);
}

LONG fileInfo(HWND window, LPCSTR path, ImageInfoRecord* info)
{
    AqhHeader h;
    if (readAqhHeader(window, true, std::string(path) + ".aqh", h) < 0 || h.width > 65535 || h.height > 65535)
        return 0;
    BinaryFile data;
    if (!data.open(path))
        return 0;
    const int type = debVoxelType(h, data.size()) == IMC_FLOAT ? IMC_FLOAT : IMC_GRAY;
    fillVolumeInfo(*info, path, h.width, h.height, type, h.depth);
    return 1;
}

LONG previewFile(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    Volume v;
    if (openVolume(nullptr, false, path, v) != 0)
        return -1;
    const LONG plane = previewFrameIndex();
    if (plane >= v.header.depth)
        return -1;
    MadeImage image(CorImgCreate(v.header.width, v.header.height, v.type, 0));
    if (!image || !readPlane(v, image.get(), 0, plane))
        return -1;
    v.data.close();
    return drawPreview(dc, left, top, width, height, image.get(), stretchOn());
}

LONG isMultiFrame(LPCSTR path)
{
    AqhHeader h;
    if (readAqhHeader(nullptr, false, std::string(path) + ".aqh", h) < 0)
        return 0;
    storeFileFrames(h.depth);
    return h.depth > 1 ? 1 : 0;
}

} // namespace autoquant

VT_FORMAT_ENTRIES(AutoQuant, autoquant)

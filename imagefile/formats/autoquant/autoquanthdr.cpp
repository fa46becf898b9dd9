// AutoQuant HDR volumes: a 220-byte header and one TIFF file per plane
// (layout in autoquant_internal.h).  Each plane is read through the load
// dispatcher and appended as a frame; a plane of another size or type than
// the header's refuses the volume.
#include "autoquant_internal.h"

#include "formats.h"

#include <cmath>
#include <cstring>

using namespace vtfmt;

namespace autoquant {

namespace {

float floatAt(const uint8_t* bytes, size_t offset, bool bigEndian)
{
    const uint32_t bits = bigEndian ? be32(bytes + offset) : le32(bytes + offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A size field as a whole number from 1 to `limit`; false otherwise (not a
// number, below 1 after truncation, or too large for the core).
bool sizeField(float value, double limit, LONG& out)
{
    if (!std::isfinite(value) || value < 1.0f || static_cast<double>(value) > limit)
        return false;
    out = static_cast<LONG>(value);
    return true;
}

size_t dotsIn(const std::string& name)
{
    size_t n = 0;
    for (char c : name)
        n += c == '.';
    return n;
}

} // namespace

LONG decodeHdrHeader(const uint8_t* bytes, const std::string& path, HdrHeader& header)
{
    bool big = false;
    if (floatAt(bytes, 184, false) != 9.0f) {
        if (floatAt(bytes, 184, true) != 9.0f)
            return kStatusUnsupported;
        big = true;
    }
    HdrHeader h;
    if (!sizeField(floatAt(bytes, 136, big), 65535, h.width) || !sizeField(floatAt(bytes, 140, big), 65535, h.height)
        || !sizeField(floatAt(bytes, 144, big), 0x7FFFFFFF, h.planes))
        return kStatusDamaged;
    // The plane names are made from the file's name alone: a dot in a
    // folder name must not count.
    if (dotsIn(fileNameOf(path.c_str())) < 3)
        return kStatusDamaged;
    h.wavelength = floatAt(bytes, 0, big);
    h.aperture = floatAt(bytes, 4, big);
    h.refractiveIndex = floatAt(bytes, 8, big);
    h.pixelWidth = floatAt(bytes, 12, big);
    h.pixelHeight = floatAt(bytes, 16, big);
    h.spacing = floatAt(bytes, 20, big);
    h.type = floatAt(bytes, 148, big) == 0.0f ? IMC_FLOAT : IMC_GRAY;
    header = h;
    return 0;
}

LONG readHdrHeader(const std::string& path, HdrHeader& header)
{
    BinaryFile file;
    if (!file.open(path.c_str()))
        return kStatusCannotOpen;
    uint8_t bytes[kHdrBytes];
    if (!file.read(bytes, sizeof bytes))
        return kStatusDamaged;
    return decodeHdrHeader(bytes, path, header);
}

std::string hdrPlanePath(const std::string& path, LONG plane)
{
    const std::string name = fileNameOf(path.c_str());
    const std::string folder = path.substr(0, path.size() - name.size());
    // cells.0.tif.hdr: drop ".hdr" and ".tif", then put the plane number
    // in place of "0".
    std::string base = name;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = base.find_last_of('.');
        if (dot == std::string::npos)
            break;
        base.resize(dot);
    }
    return folder + base + "." + std::to_string(plane) + ".tif";
}

namespace {

// Plane `plane` as an image of the header's size and type, or -1 after a
// message (the nested load shows its own).
CORIMG loadPlane(HWND window, const std::string& path, const HdrHeader& h, LONG plane)
{
    return loadTiffPlane(window, hdrPlanePath(path, plane).c_str(), h.width, h.height, h.type);
}

} // namespace

namespace hdr {

LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const std::string path = request->Path;
    HdrHeader h;
    if (const LONG status = readHdrHeader(path, h); status != 0) {
        showReadError(mainWindow, status, path.c_str());
        return kStatusCancelled;
    }
    FrameChoice choice;
    if (h.planes > 1 && !chooseFrames(*request, target, h.planes, choice))
        return kStatusCancelled;
    if (!roomFor(mainWindow, h.width, h.height, choice.toLoad, h.type, path.c_str()))
        return kStatusCancelled;
    Progress report(progress, path.c_str());
    report.range(choice.toLoad);
    if (target >= 0
        && !targetMatches(mainWindow, target, h.width, h.height, h.type, Frames::AtLeast, choice.toLoad, path.c_str()))
        return kStatusCancelled;

    MadeImage made;
    const CORIMG image = appendedImage(mainWindow, made, target, h.width, h.height, h.type, choice.toLoad, report,
        path.c_str(), [&](LONG i) { return loadPlane(mainWindow, path, h, choice.fileFrame(i)); });
    if (image < 0)
        return kStatusCancelled;
    for (LONG i = 0; i < choice.toLoad; ++i) {
        const int frame = static_cast<int>(i);
        setFrameDouble(image, frame, kTagZ, static_cast<double>(i) * h.spacing);
        setFrameDouble(image, frame, kTagWavelength, h.wavelength);
        setFrameDouble(image, frame, kTagAperture, h.aperture);
        setFrameDouble(image, frame, kTagRefractiveIndex, h.refractiveIndex);
    }
    offerPixelSize(mainWindow, image, fileNameOf(path.c_str()).c_str(), h.pixelWidth, h.pixelHeight, "um");
    applyStretch(image);
    return finishLoad(mainWindow, image, made, report, path.c_str(), choice, h.planes);
}

LONG fileInfo(HWND window, LPCSTR path, ImageInfoRecord* info)
{
    HdrHeader h;
    if (const LONG status = readHdrHeader(path, h); status != 0) {
        showReadError(window, status, path);
        return 0;
    }
    fillVolumeInfo(*info, path, h.width, h.height, h.type, h.planes);
    return 1;
}

LONG previewFile(HWND window, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    HdrHeader h;
    if (const LONG status = readHdrHeader(path, h); status != 0) {
        showReadError(window, status, path);
        return -1;
    }
    const LONG plane = previewFrameIndex();
    if (plane >= h.planes)
        return -1;
    MadeImage image(loadPlane(window, path, h, plane));
    if (!image)
        return -1;
    return drawPreview(dc, left, top, width, height, image.get(), stretchOn());
}

LONG isMultiFrame(LPCSTR path)
{
    HdrHeader h;
    if (readHdrHeader(path, h) != 0)
        return 0;
    storeFileFrames(h.planes);
    return h.planes > 1 ? 1 : 0;
}

} // namespace hdr

} // namespace autoquant

VT_FORMAT_ENTRIES(AutoQuantHdr, autoquant::hdr)

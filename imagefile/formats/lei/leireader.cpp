// Leica LEI series: a ".lei" block file (leiparse.cpp) naming one file per
// frame beside it, TIFF (read through the library's own loader) or
// headerless raw rows.  The frames become one multi-frame image with the
// channels grouped together, and carry channel names, wavelengths with
// their colour tables, z positions, time stamps and time points.
#include "lei_internal.h"

#include "formats.h"
#include "readerkit.h"

#include "corimg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace vtfmt;

namespace lei {

namespace {

// Bytes one pixel takes in a raw frame file. Twelve-bit samples fill whole 2-byte words, so a
// 36-bit colour pixel takes 6 bytes like a 48-bit one; an unlisted type gives 0.
LONG bytesPerPixel(int type)
{
    switch (type) {
    case IMC_GRAY:
        return 1;
    case IMC_GRAY12:
    case IMC_GRAY16:
        return 2;
    case IMC_RGB:
        return 3;
    case IMC_RGB36:
    case IMC_RGB48:
        return 6;
    case IMC_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// The two parts are joined without a separator, so the folder must bring its own. The index is
// used unchecked and must lie within fileNames.
std::string framePath(const LeiSeries& s, LONG index)
{
    return s.folder + s.fileNames[static_cast<size_t>(index)];
}

// Whether the files of the frames exist and a raw one holds a whole frame;
// the words name the first that does not.
bool framesPresent(const LeiSeries& s, const std::vector<LONG>& indices, std::string& why)
{
    // Each factor is widened before multiplying so that the product cannot overflow 32 bits. A 4 x
    // 3 frame of 16-bit gray needs 4 * 3 * 2 = 24 bytes; a longer file passes.
    const uint64_t frameBytes = static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height)
        * static_cast<uint64_t>(bytesPerPixel(s.imageType));
    // Looks only at the frames about to be read, so a missing file outside the requested part does
    // not stop the load.
    for (LONG index : indices) {
        const std::string path = framePath(s, index);
        BinaryFile file;
        if (!file.open(path.c_str())) {
            why = "the frame file " + path + " (frame " + std::to_string(index) + ") is missing";
            return false;
        }
        if (s.raw && file.size() < frameBytes) {
            why = "the frame file " + path + " holds " + std::to_string(file.size()) + " bytes, fewer than the "
                + std::to_string(frameBytes) + " of a frame";
            return false;
        }
    }
    return true;
}

// Frame file `index` as a one-frame image of the series' size and type, or
// -1 after a message.
CORIMG loadFrameFile(HWND window, const LeiSeries& s, LONG index)
{
    if (index < 0 || static_cast<size_t>(index) >= s.fileNames.size())
        return -1;
    const std::string path = framePath(s, index);
    if (!s.raw) {
        MadeImage image(loadTiffFrame(window, path.c_str()));
        if (!image)
            return -1;
        WORD size[2] = {};
        LONG type = -1;
        CorImgControl(image.get(), COR_CTL_SIZE, 0, 0, size);
        CorImgControl(image.get(), COR_CTL_TYPE, 0, 0, &type);
        // Frames appended to one image must share its size and type, so a TIFF that disagrees with
        // the block file is refused here; framesPresent only found out that it opens.
        if (size[0] != s.width || size[1] != s.height) {
            showReadError(window, kTextSizeMismatch, path.c_str());
            return -1;
        }
        if (type != s.imageType) {
            showReadError(window, kTextIncompatibleType, path.c_str());
            return -1;
        }
        return image.release();
    }
    MadeImage image(CorImgCreate(static_cast<int>(s.width), static_cast<int>(s.height), s.imageType, 0));
    if (!image) {
        showFileLibError(window, 5, path.c_str());
        return -1;
    }
    BinaryFile file;
    if (!file.open(path.c_str())) {
        showFileLibError(window, 8, path.c_str());
        return -1;
    }
    // Rows lie in the file without padding from its first byte on, while each image row is reached
    // through its own pointer. A 4-pixel row of 16-bit gray is one read of 8 bytes.
    const size_t row = static_cast<size_t>(s.width) * static_cast<size_t>(bytesPerPixel(s.imageType));
    Area area(CorImgOpenFrameArea(image.get(), COR_ACCESS_READWRITE, nullptr, 0));
    if (!area)
        return -1;
    for (LONG y = 0; y < s.height; ++y) {
        void* p = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (!p || !file.read(p, row)) {
            showFileLibError(window, 10, path.c_str());
            return -1;
        }
    }
    area.reset();
    return image.release();
}

// Frame is the position in the loaded image, fileIndex the file it came from. With three channels
// before four z planes, image frame 4 comes from file 1, which is channel 1, plane 0. The caller
// keeps when and lastTime between calls, as they carry the last converted time point.
void tagFrame(const LeiSeries& s, CORIMG image, int frame, LONG fileIndex, FILETIME& when, LONG& lastTime)
{
    const FramePlace at = placeOf(s, fileIndex);
    // A negative channel counts as channel 0; cast directly to size_t it would become a huge
    // index.
    const size_t c = static_cast<size_t>(std::max<LONG>(at.channel, 0));
    if (s.dimensions.size() >= 3) {
        if (s.channelCount > 1 && c < s.channelNames.size())
            setFrameText(image, frame, kTagChannelName, s.channelNames[c]);
        // The emission list may be shorter than the channel count, hence the test of c. Both
        // limits are inclusive: 520 sets the wavelength and the colour table, 250 sets neither.
        if (c < s.emission.size() && s.emission[c] >= 300 && s.emission[c] <= 800) {
            setFrameDouble(image, frame, kTagWavelength, s.emission[c]);
            uint8_t table[768];
            wavelengthRamp(static_cast<int>(s.emission[c]), table);
            attachFrameTable(image, frame, table);
        }
        if (c < s.excitation.size() && s.excitation[c] >= 300 && s.excitation[c] <= 800)
            setFrameDouble(image, frame, -864, s.excitation[c]);
        // Plane 3 with a step of 0.5 and an origin of 2 lies at 3.5. Without a positive step no z
        // tag is written.
        if (s.zStep > 0)
            setFrameDouble(image, frame, kTagZ, s.zStep * at.z + s.zOrigin);
    }
    // There may be fewer stamps than frames; the later frames then get no date. The stamp is
    // copied because the control call wants a writable buffer.
    if (static_cast<size_t>(frame) < s.timeStamps.size()) {
        std::string text = s.timeStamps[static_cast<size_t>(frame)];
        if (frame == 0)
            CorImgControl(image, COR_CTL_SET_DATE, 0, 0, text.data());
        CorImgControl(image, COR_CTL_SET_FRAME_DATE, 0, frame, text.data());
    }
    if (s.timeCount > 1) {
        // Neighbouring frames of one time point share a conversion. With 6 s over three points and
        // an origin of 1 s, the points lie at 1, 3 and 5 s.
        if (at.time != lastTime) {
            const float seconds = static_cast<float>(at.time * s.timeStep + s.timeOrigin);
            // A failed conversion clears the value, otherwise the frame would carry the time of
            // the previous point.
            if (!secondsToFileTime(seconds, when))
                when = FILETIME {};
            lastTime = at.time;
        }
        CorImgSetFrameData(image, &when, sizeof when, kTagTime, frame);
    }
}

// The same status is returned whatever went wrong; the cause is told only in the words shown.
LONG fail(HWND window, const std::string& text)
{
    showText(window, text);
    return kStatusCancelled;
}

// The series of a path for the open dialog's calls, nothing shown.
bool describe(const char* path, LeiSeries& s, ParseMode mode)
{
    // A null path is refused before parsing. The parser's words are dropped, so callers learn only
    // that the series is unusable.
    std::string why;
    return path && parseLeiSeries(path, s, mode, why) == 0 && s.width > 0 && s.height > 0 && s.imageCount > 0;
}

} // namespace

// Parsing, sizes, frame choice, frame files, memory and target are all checked before any pixel is
// read, so that most refusals come early and the target is not touched by them.
LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const std::string path = request->Path;
    LeiSeries s;
    std::string why;
    if (const LONG status = parseLeiSeries(path.c_str(), s, ParseMode::Everything, why); status != 0)
        return fail(mainWindow, parseErrorText(status, why, path.c_str()));
    // The sides are tested for being positive before the casts, which would turn a negative one
    // into a huge number. The limit is asked for a single frame; roomFor later takes the count.
    if (s.width <= 0 || s.height <= 0 || s.imageCount <= 0
        || !dimensionsAllowed(static_cast<uint64_t>(s.width), static_cast<uint64_t>(s.height), 1, s.imageType))
        return fail(mainWindow,
            parseErrorText(kStatusDamaged,
                "the image information block gives width " + std::to_string(s.width) + ", height "
                    + std::to_string(s.height) + " and " + std::to_string(s.imageCount) + " images",
                path.c_str()));

    FrameChoice choice;
    if (!chooseFrames(*request, target, s.imageCount, choice))
        return kStatusCancelled;
    std::vector<LONG> indices;
    indices.reserve(static_cast<size_t>(choice.toLoad));
    // Two mappings follow each other: k to a position in the channel-grouped order, then that
    // position to a file number. With three channels before four z planes, loading four frames
    // from position 4 gives files 1, 4, 7 and 10.
    for (LONG k = 0; k < choice.toLoad; ++k) {
        const LONG f = regroupedIndex(s, choice.fileFrame(k));
        if (f < 0 || f >= s.imageCount)
            return fail(mainWindow,
                parseErrorText(kStatusDamaged,
                    "the dimensions block places frame " + std::to_string(choice.fileFrame(k)) + " beyond the "
                        + std::to_string(s.imageCount) + " images",
                    path.c_str()));
        indices.push_back(f);
    }
    if (!framesPresent(s, indices, why))
        return fail(mainWindow, parseErrorText(kStatusDamaged, why, path.c_str()));
    if (!roomFor(mainWindow, s.width, s.height, choice.toLoad, s.imageType, path.c_str()))
        return kStatusCancelled;
    // A negative target means a new image. A target may have more frames than are loaded: 12
    // frames put into one of 14 leave its last two as they were.
    if (target >= 0
        && !targetMatches(
            mainWindow, target, s.width, s.height, s.imageType, Frames::AtLeast, choice.toLoad, path.c_str()))
        return kStatusCancelled;

    MadeImage made;
    if (!makeImage(mainWindow, made, s.width, s.height, 0, s.imageType, path.c_str()))
        return kStatusCancelled;
    Progress report(progress, path.c_str());
    report.range(choice.toLoad);
    // Frames are fetched one at a time by load position. A failure or a cancel returns here,
    // before intoTarget is reached.
    if (!appendFrames(mainWindow, made, choice.toLoad, report, path.c_str(),
            [&](LONG k) { return loadFrameFile(mainWindow, s, indices[static_cast<size_t>(k)]); }))
        return kStatusCancelled;
    // A target keeps its frame count: the loaded frames take the place of
    // its first frames once all of them were read.
    const CORIMG image
        = intoTarget(mainWindow, made, target, choice.toLoad, s.height, rowBytes(s.width, s.imageType), path.c_str());
    if (image < 0)
        return kStatusCancelled;
    // These outlive the loop's single calls for tagFrame's sake; -1 makes the first frame convert
    // even time point 0.
    FILETIME when {};
    LONG lastTime = -1;
    for (LONG k = 0; k < choice.toLoad; ++k)
        tagFrame(s, image, static_cast<int>(k), indices[static_cast<size_t>(k)], when, lastTime);
    // Aperture and refractive index hold for the whole series, so each loaded frame gets the same
    // value; zero or less leaves the tag out.
    if (s.aperture > 0)
        for (LONG k = 0; k < choice.toLoad; ++k)
            setFrameDouble(image, static_cast<int>(k), kTagAperture, s.aperture);
    if (s.refractiveIndex > 0)
        for (LONG k = 0; k < choice.toLoad; ++k)
            setFrameDouble(image, static_cast<int>(k), kTagRefractiveIndex, s.refractiveIndex);
    if (s.calibration) {
        offerCalibration(mainWindow, image, s.calibration);
        s.calibration = nullptr;
    }
    numberImage(mainWindow, image);
    return finishLoad(mainWindow, image, made, report, path.c_str(), choice, s.imageCount);
}

// Returns 1 with the record filled, or 0 with it untouched when the series cannot be described or
// a side exceeds 65535.
LONG fileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
{
    LeiSeries s;
    if (!describe(path, s, ParseMode::Sizes) || s.width > 65535 || s.height > 65535)
        return 0;
    // These are significant bits, not storage: 12-bit gray reports 12 although bytesPerPixel
    // counts 2 bytes. The starting value of 8 serves 8-bit gray.
    LONG bits = 8;
    switch (s.imageType) {
    case IMC_RGB:
        bits = 24;
        break;
    case IMC_GRAY12:
        bits = 12;
        break;
    case IMC_FLOAT:
        bits = 32;
        break;
    case IMC_GRAY16:
        bits = 16;
        break;
    case IMC_RGB36:
        bits = 36;
        break;
    case IMC_RGB48:
        bits = 48;
        break;
    default:
        break;
    }
    describeFile(*info, path, s.width, s.height, s.imageType, bits, 0.0, s.maximumValue, s.imageCount);
    info->title[0] = info->artist[0] = info->date[0] = info->comment[0] = '\0';
    return 1;
}

LONG previewFile(HWND window, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    LeiSeries s;
    if (!describe(path, s, ParseMode::Names) || width < 0 || height < 0)
        return kStatusCancelled;
    const LONG index = previewFrameIndex();
    if (index >= s.imageCount)
        return kStatusCancelled;
    std::string why;
    // Ends the preview silently; a missing raw file would otherwise reach loadFrameFile, which
    // shows an error.
    if (!framesPresent(s, {index}, why))
        return kStatusCancelled;
    MadeImage frame(loadFrameFile(window, s, index));
    if (!frame)
        return kStatusCancelled;
    return drawPreview(dc, left, top, width, height, frame.get(), stretchOn());
}

// Zero means either a single frame or a series that cannot be described; the frame count is stored
// only in the first case and for real multi-frame series.
LONG isMultiFrame(LPCSTR path)
{
    LeiSeries s;
    if (!describe(path, s, ParseMode::Sizes))
        return 0;
    storeFileFrames(s.imageCount);
    return s.imageCount > 1 ? 1 : 0;
}

} // namespace lei

// The first argument is part of the entry names, such as GetLeicaLeiFileInfo and
// IsLeicaLeiMultiFrame; the second is the namespace holding the functions above.
VT_FORMAT_ENTRIES(LeicaLei, lei)

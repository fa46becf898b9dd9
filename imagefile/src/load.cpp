// The load dispatcher: one image file into a core image through CORFFL32,
// and the exported load functions that fill its request.
//
// Frames are read straight into the frame buffers in blocks of rows (the
// rows of a whole-frame area follow one another without gaps); only file
// layouts that differ from the image class's go through a row buffer.
#include "stdfile_internal.h"
#include "docio_internal.h" // workspace files, private tags
#include "vtfile32_sequence.h"
#include "compix.h"
#include "picheader.h"

#include "corimg_guards.h"
#include "vtimg/exportguard.h"
#include "vtutil/datafile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr LONG kTagTotalImages = -897;
constexpr LONG kTagRange = -890;
constexpr LONG kTagSourcePath = -927;
constexpr LONG kTagCrop = -928;
constexpr LONG kTagResolution = -913;
// Rows per read: about a megabyte, so progress and cancel stay responsive.
constexpr size_t kBlockBytes = 1 << 20;

struct FileCloser {
    CorFflFile* file;
    ~FileCloser()
    {
        if (file && file->internal)
            CorFflClose(file);
    }
};

struct Range {
    int first = 0, count = 1, step = 1;
};

// What a page looks like, for telling a sequence from several resolutions.
struct PageShape {
    LONG width, height, bits, model;
    bool operator==(const PageShape&) const = default;
};

PageShape shapeOf(const CorFflFile& f)
{
    return {f.width, f.height, f.bitsPerSample, f.colorModel};
}

bool selectPage(CorFflFile& file, int page)
{
    return CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, page, nullptr) == 0;
}

// Image `index` of the file: a page below the page count, else a
// reduced-resolution sub-image.
bool selectImage(CorFflFile& file, int index, int pages)
{
    return index < pages ? selectPage(file, index)
                         : CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 256, index - pages, nullptr) == 0;
}

// Looks at every page: `pages` shrinks to the pages before the first one
// the module cannot select (damaged or of a kind it does not read), and the
// answer is whether those all match page 0 (a sequence).  Page 0 is current
// after.
bool scanPages(CorFflFile& file, LONG& pages)
{
    const PageShape first = shapeOf(file);
    bool same = true;
    LONG usable = 1;
    for (; usable < pages && selectPage(file, usable); ++usable)
        same = same && shapeOf(file) == first;
    if (usable > 1 || pages > 1)
        selectPage(file, 0);
    pages = usable;
    return same && pages > 1;
}

std::string kindText(const PageShape& s)
{
    static const char* const kModels[] = {"bilevel", "grey", "palette", "RGB", "RGB", "RGB", "colour"};
    const char* model = s.model >= 0 && s.model <= 6 ? kModels[s.model] : "other";
    return std::string(model) + " " + std::to_string(s.bits) + "-bit";
}

std::string shapeText(const PageShape& s)
{
    return std::to_string(s.width) + " x " + std::to_string(s.height) + " " + kindText(s);
}

// Width, height and kind of every image of the file, as far as they can be
// selected; page 0 is current after.
std::vector<stdfile::ImageSize> imageSizes(CorFflFile& file, int pages, int total)
{
    std::vector<stdfile::ImageSize> sizes;
    for (int p = 0; p < total && (p == 0 || selectImage(file, p, pages)); ++p)
        sizes.push_back({file.width, file.height, kindText(shapeOf(file))});
    selectPage(file, 0);
    return sizes;
}

// Words for the first page that differs from page 0; page 0 is current
// after.
std::string differingPage(CorFflFile& file, LONG pages)
{
    const PageShape first = shapeOf(file);
    std::string text = "its images differ in size or kind";
    for (LONG p = 1; p < pages && selectPage(file, p); ++p) {
        if (!(shapeOf(file) == first)) {
            text += " (image 0 is " + shapeText(first) + ", image " + std::to_string(p) + " is "
                + shapeText(shapeOf(file)) + ")";
            break;
        }
    }
    selectPage(file, 0);
    return text;
}

// The first image with the fewest pixels; page 0 is current after.
int smallestImage(CorFflFile& file, int pages, int total)
{
    int best = 0;
    long long bestPixels = (long long)file.width * file.height;
    for (int p = 1; p < total; ++p) {
        if (!selectImage(file, p, pages))
            continue;
        const long long n = (long long)file.width * file.height;
        if (n < bestPixels) {
            best = p;
            bestPixels = n;
        }
    }
    selectPage(file, 0);
    return best;
}

void copyText(CorFflFile& file, CORIMG image, LONG fileCode, int attribute)
{
    LONG length = 0;
    if (CorFflControl(&file, fileCode | CORFFL_CTL_LENGTH, 0, 0, &length) != 0 || length <= 0)
        return;
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (CorFflControl(&file, fileCode, 0, length + 1, text.data()) == 0)
        CorImgControl(image, attribute, 0, 0, text.data());
}

// The text of a tag of the open file, "" when it has none.
std::string tagText(CorFflFile& file, WORD tag)
{
    LONG size = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_SIZE, static_cast<SHORT>(tag), 0, &size) != 0 || size <= 0 || size > 256)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), size, text.data()) != 0)
        return {};
    return text;
}

// Files this library wrote carry "KS TIFF 4.0" with its terminator in tag
// 50288 (older ones in tag 40100).
bool writtenHere(CorFflFile& file)
{
    static constexpr char kMark[] = "KS TIFF 4.0";
    std::string text = tagText(file, 50288);
    if (text.empty())
        text = tagText(file, 40100);
    return text == std::string(kMark, sizeof kMark);
}

// Molecular Dynamics files whose tag 33446 is one LONG of value 2 hold the
// square roots of their samples.
bool holdsSquareRoots(CorFflFile& file)
{
    constexpr WORD kTag = 33446;
    CorFflTagDescriptor d {};
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kTag, 0, &d) != 0 || d.type != 4 /* LONG */ || d.count != 1)
        return false;
    uint32_t value = 0;
    return CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTag), sizeof value, &value) == 0 && value == 2;
}

// The camera parameter record (tag 34987 with a BYTE block in tag 34988:
// a 16-bit entry count, then 12-byte entries {u16 id, 2 bytes, u32, u32
// value} in the file's byte order), which is looked for before the LSM
// record.  kNoCameraRecord without one; else 1 when its bit depth (entry
// 10033) is 12 or less, when 16-bit samples hold 12-bit values.
constexpr int kNoCameraRecord = -1;
int cameraTwelveBit(CorFflFile& file)
{
    constexpr WORD kMark = 34987, kRecord = 34988;
    CorFflTagDescriptor d {};
    LONG size = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kMark, 0, &d) != 0
        || CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kRecord, 0, &d) != 0 || d.type != 1 /* BYTE */)
        return kNoCameraRecord;
    std::vector<BYTE> data;
    if (CorFflControl(&file, CORFFL_CTL_TAG_SIZE, static_cast<SHORT>(kRecord), 0, &size) == 0 && size >= 2
        && size <= 65536) {
        data.resize(static_cast<size_t>(size));
        if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kRecord), size, data.data()) != 0)
            data.clear();
    }
    LONG big = 0;
    if (CorFflControl(&file, CORFFL_CTL_BIG_ENDIAN, 0, 0, &big) != 0)
        big = 0;
    auto value = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(data[at + size_t(big ? bytes - 1 - i : i)]) << (8 * i);
        return v;
    };
    int twelve = 0;
    if (data.size() >= 2) {
        const size_t entries = std::min<size_t>(value(0, 2), (data.size() - 2) / 12);
        for (size_t i = 0; i < entries; ++i)
            if (value(2 + i * 12, 2) == 10033)
                twelve = (value(2 + i * 12 + 8, 4) & 0xFFFF) <= 12 ? 1 : 0;
    }
    return twelve;
}

// The channel count of a Zeiss LSM record (tag 34412, BYTE): the block
// starts with a word whose low half is 0x494C and whose value is at least
// 0x3000000, and holds the channel count as a 32-bit word at offset 20.
// 0 for a file without a valid record.
LONG lsmChannels(CorFflFile& file)
{
    constexpr WORD kTag = 34412;
    CorFflTagDescriptor d {};
    LONG size = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kTag, 0, &d) != 0 || d.type != 1
        || CorFflControl(&file, CORFFL_CTL_TAG_SIZE, static_cast<SHORT>(kTag), 0, &size) != 0 || size < 24
        || size > (1 << 20))
        return 0;
    std::vector<BYTE> block(static_cast<size_t>(size));
    if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTag), size, block.data()) != 0)
        return 0;
    auto word = [&](size_t at) {
        // The record is little-endian whatever the file's byte order.
        return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16
            | uint32_t(block[at + 3]) << 24;
    };
    const uint32_t magic = word(0);
    if ((magic & 0xFFFF) != 0x494C || magic < 0x3000000)
        return 0;
    return static_cast<LONG>(std::min<uint32_t>(word(20), 0x7FFF));
}

// Squares the samples of a frame of square roots and stretches them so that
// the largest becomes `top`.
void squareSamples(BYTE* base, LONG width, LONG height, LONG lineBytes, uint32_t top)
{
    uint32_t largest = 0;
    for (LONG y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const WORD*>(base + size_t(y) * lineBytes);
        for (LONG x = 0; x < width; ++x)
            largest = std::max<uint32_t>(largest, row[x]);
    }
    if (largest == 0)
        return;
    const uint64_t divisor = uint64_t(largest) * largest;
    for (LONG y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<WORD*>(base + size_t(y) * lineBytes);
        for (LONG x = 0; x < width; ++x)
            row[x] = static_cast<WORD>(uint64_t(row[x]) * row[x] * top / divisor);
    }
}

} // namespace

namespace stdfile {

LONG imageRowOf(LONG rowOrder, LONG sequence, LONG height)
{
    if (rowOrder == 1)
        return height - 1 - sequence;
    if (rowOrder != 2)
        return sequence;
    // Four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1.
    constexpr LONG kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const LONG rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (sequence < rows)
            return kStart[pass] + sequence * kStep[pass];
        sequence -= rows;
    }
    return kNoRow;
}

} // namespace stdfile

namespace {

int progressStep(ProgressCallback progress, LONG position)
{
    return progress && progress(PROGRESS_STEP, position & 0xFFFF, 0, 0) == 1;
}

} // namespace

namespace stdfile {

void initLoadRequest(HWND window, LoadRequest& request)
{
    request = LoadRequest {};
    request.Window = window;
    request.CropRect[0] = -1;
    request.FirstFrame = -1;
    request.FrameCount = -1;
    request.FrameStep = 1;
    request.ReportOpenErrors = 1;
}

int imageClassFromFileInfo(const CorFflFile& file)
{
    switch (file.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        return IMC_GRAY;
    case CORFFL_MODEL_GREY:
        switch (file.bitsPerSample) {
        case 12:
            return IMC_GRAY12;
        case 16:
            return IMC_GRAY16;
        case 32:
            return IMC_FLOAT;
        default:
            return IMC_GRAY;
        }
    case CORFFL_MODEL_PALETTE:
        return IMC_PALETTE;
    case CORFFL_MODEL_RGB:
    case CORFFL_MODEL_RGB_PLANES:
    case CORFFL_MODEL_RGBX:
    case CORFFL_MODEL_OTHER:
        return file.bitsPerSample == 12 ? IMC_RGB36 : file.bitsPerSample == 16 ? IMC_RGB48 : IMC_RGB;
    default:
        return kNoImageClass;
    }
}

namespace {
int loadThroughModule(HWND owner, LoadRequest& request, int targetImage, ProgressCallback progress);
} // namespace

int loadImageFile(HWND owner, LoadRequest& request, int targetImage, ProgressCallback progress)
{
    // Whatever the outcome, the next load decides its range or resolution
    // afresh.
    struct Reset {
        ~Reset()
        {
            loadSelection().Ask = 1;
            loadSelection().Smallest = 0;
        }
    } reset;
    return loadThroughModule(owner, request, targetImage, progress);
}

namespace {

int loadThroughModule(HWND owner, LoadRequest& request, int targetImage, ProgressCallback progress)
{
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    const char* path = request.Path;
    if (!entry)
        return STDFILE_CANNOT_OPEN;
    if (entry->HandlerFlags & FF_WORKSPACE) // workspace files: workspace.cpp
        return loadWorkspaceFile(owner, request, targetImage, progress);
    if (!entry->Module[0] || (entry->Options[6] & 0x2)) {
        showError(owner, std::string("Cannot open ") + path + ": files of this format cannot be opened here.");
        return STDFILE_CANNOT_OPEN;
    }

    CorFflFile file {};
    file.module = entry->Module;
    FileCloser closer {&file};
    // With a progress display, the status bar says that the file is being
    // looked at while it is opened and its images are counted and compared.
    struct Analysing {
        HWND window;
        explicit Analysing(HWND w)
            : window(w)
        {
            if (window)
                showStatus(window, "Analysing the file...");
        }
        ~Analysing()
        {
            if (window)
                showStatus(window, "");
        }
    };
    auto analysing = std::make_unique<Analysing>(progress ? owner : nullptr);
    // A file held in memory is a stream source of the file-format library.
    const bool fromMemory = request.FromMemory && request.MemorySource;
    const char* source = fromMemory ? static_cast<const char*>(request.MemorySource) : path;
    const LONG mode = fromMemory ? CORFFL_STREAM_READ : CORFFL_READ;
    if (fromMemory && !*path)
        path = "(image held in memory)"; // what the messages name
    const LONG openRc = (entry->HandlerFlags & FF_DESCRIPTOR) ? CorFflOpenEx(&file, source, mode, entry->Descriptor)
                                                              : CorFflOpen(&file, source, mode);
    if (openRc != 0) {
        if (request.ReportOpenErrors)
            showFileLibError(owner, openRc, path);
        return STDFILE_CANNOT_OPEN;
    }
    if (imageClassFromFileInfo(file) < 0) {
        showError(owner, std::string("Colour images of this kind cannot be opened.\n") + path);
        return STDFILE_CANNOT_OPEN;
    }

    LONG pages = 1;
    if (CorFflControl(&file, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages) != 0 || pages < 1)
        pages = 1;

    // The range of pages to load.
    LoadSelection& selection = loadSelection();
    LONG subImages = 0;
    if (CorFflControl(&file, CORFFL_CTL_IMAGE_COUNT, 1, 0, &subImages) != 0 || subImages < 0)
        subImages = 0;
    const bool choiceStands
        = selection.Ask == 0 && selection.ResolutionChoice > 0 && selection.ResolutionChoice <= pages + subImages;
    const bool sequence = !choiceStands && pages > 1 && scanPages(file, pages);
    // Reduced-resolution images are no frames of a sequence.
    const LONG totalImages = sequence ? pages : pages + subImages;
    selection.Pages = pages;
    selection.SubImages = subImages;
    selection.TotalImages = totalImages;
    Range range;
    int resolution = -1; // the image chosen of several resolutions
    bool rememberResolution = false;
    // The whole file asked for (File Open's recorded VtWsLoad, a sequence
    // load of every frame) of a file whose images are no sequence: one of
    // them is chosen as for a file opened without a range, so that a
    // recorded load replays the image the user opened.
    const bool wholeFile = request.FirstFrame == 0 && request.FrameCount == -2;
    const bool oneOfSeveral = !sequence && totalImages > 1;
    if (choiceStands) {
        // A choice made before the load (a macro's or a dialog's) stands.
        resolution = selection.ResolutionChoice - 1;
        rememberResolution = true;
    } else if (request.FirstFrame != -1 && request.FrameCount != -1 && !(wholeFile && oneOfSeveral)) {
        range.first = request.FirstFrame;
        range.count = request.FrameCount;
        if (range.count == -2)
            range.count = pages - range.first;
        // [vendor records] The planes of a one-page stack are its frames: a
        // range over all of them (a reload) reads the page, whose planes
        // follow (metadata.cpp).
        if (pages == 1 && range.first == 0 && range.count > 1 && request.FrameStep <= 1
            && range.count == stackPlanes(file))
            range.count = 1;
        // A range that ends one past the last image is shortened by one:
        // {2, 2} of a three-page file loads page 2 alone.
        if (range.first >= 0 && range.count > 0 && range.first + range.count == pages + 1)
            --range.count;
        if (range.first < 0 || range.count < 1 || range.first + range.count > pages) {
            showError(owner,
                "Cannot open " + std::string(path) + ": it holds " + std::to_string(pages)
                    + (pages == 1 ? " image" : " images") + "; the range asked for (first image "
                    + std::to_string(range.first) + ", " + std::to_string(range.count)
                    + " images, counted from 0) does not fit.");
            return STDFILE_CANNOT_OPEN;
        }
        range.step = std::max(1, request.FrameStep);
        if (range.count > 1 && !sequence) {
            showError(owner, "Cannot open " + std::string(path) + " as a sequence: " + differingPage(file, pages)
                    + ". Open one image of it at a time.");
            return STDFILE_CANNOT_OPEN;
        }
    } else if (totalImages > 1) {
        // Equal pages are a sequence (sub-images left out); otherwise the
        // images are resolutions of one picture.
        if (sequence) {
            Range kept;
            if (targetImage >= 0 && CorImgGetData(targetImage, kTagRange, &kept) == 0 && kept.first >= 0
                && kept.count >= 1 && kept.first + kept.count <= pages && kept.step >= 1) {
                range = kept;
            } else if (!sequencePromptOn(owner)) {
                range.count = static_cast<int>(pages);
            } else {
                if (!sequenceDialog(owner, path, pages))
                    return STDFILE_FAILED;
                range.first = selection.FirstFrame;
                range.count = selection.RangeLength;
                range.step = selection.Step;
            }
        } else {
            // Pages of different sizes are resolutions of one picture.
            WORD kept = 0;
            if (selection.PreviewCrop) {
                // The preview showed one of them: the crop belongs to it.
                if (selection.ResolutionChoice == -1)
                    selection.ResolutionChoice = 1;
                const LONG choice = selection.ResolutionChoice;
                resolution = choice > 0 && choice <= totalImages ? static_cast<int>(choice - 1) : 0;
            } else if (selection.Smallest) {
                resolution = smallestImage(file, pages, totalImages);
            } else if (targetImage >= 0 && CorImgGetData(targetImage, kTagResolution, &kept) == 0
                && kept < totalImages) {
                resolution = kept;
            } else {
                // Asked afresh: the user chooses (without a screen the
                // dialog takes its first line), and the choice is recorded
                // before the load's own statement so that a replay loads the
                // same image without asking.
                selection.ResolutionChoice = 0;
                const int chosen = chooseResolution(owner, imageSizes(file, pages, totalImages));
                if (chosen < 0)
                    return STDFILE_FAILED;
                selection.ResolutionChoice = static_cast<LONG>(chosen + 1);
                resolution = chosen;
                rememberResolution = true;
                recordStatement(owner, "VtWsLoadSetRes(" + std::to_string(chosen) + ")");
            }
        }
    }
    analysing.reset();
    if (resolution >= 0) {
        range = Range {};
        range.first = resolution;
    }
    if (range.step > range.count || range.count == 0)
        range.step = 1;
    const int frames = std::max(1, range.count / range.step);
    selection.FirstFrame = range.first;
    selection.RangeLength = range.count;
    selection.Step = range.step;
    selection.FramesToRead = frames;
    if (range.first != 0 && !selectImage(file, range.first, pages))
        return STDFILE_CANNOT_OPEN;

    // Palette: an identity grey ramp loads as grey, another grey palette as
    // grey mapped through it, a colour palette as a palette image.
    int cls = imageClassFromFileInfo(file);
    BYTE palette[768] = {};
    bool havePalette = false;
    std::vector<BYTE> greyMap;
    std::vector<uint8_t> compixTable; // planar R, G, B
    if (file.colorModel == CORFFL_MODEL_PALETTE) {
        const LONG rc = CorFflControl(&file, CORFFL_CTL_PALETTE, 0, 0, palette);
        if (rc != 0 && rc != CORFFL_ERR_UNSUPPORTED && rc != CORFFL_ERR_CORE_UNSUPPORTED) {
            showError(owner, std::string("File read error: ") + path + " (2)");
            return STDFILE_CANNOT_OPEN;
        }
        if (rc == 0 && isCompixPalette(file, palette)) {
            // A grey image whose palette is its pseudo-colour table: kept
            // as the table once the rows are in (compix.cpp).
            cls = IMC_GRAY;
            compixTable.resize(kLutBytes);
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c)
                    compixTable[size_t(c) * 256 + size_t(i)] = palette[i * 3 + c];
        } else if (rc == 0) {
            bool grey = true, identity = true;
            for (int i = 0; i < 256; ++i) {
                const BYTE r = palette[i * 3], g = palette[i * 3 + 1], b = palette[i * 3 + 2];
                grey = grey && r == g && g == b;
                identity = identity && r == i;
            }
            if (grey) {
                cls = IMC_GRAY;
                if (!identity) {
                    greyMap.resize(256);
                    for (int i = 0; i < 256; ++i)
                        greyMap[i] = palette[i * 3];
                }
            } else {
                havePalette = true;
            }
        }
    }
    // A camera that says its 16-bit samples hold 12 bits.
    const int camera = (entry->HandlerFlags & FF_TIFF_FAMILY) ? cameraTwelveBit(file) : kNoCameraRecord;
    if (camera == 1 && (cls == IMC_GRAY16 || cls == IMC_RGB48))
        cls = cls == IMC_GRAY16 ? IMC_GRAY12 : IMC_RGB36;
    // Colour channels of an LSM file become grey frames of their own,
    // channel by channel, unless a reduced-resolution image was chosen.
    int channels = 1;
    // Model 4: the colour planes one after the other, a plane's row at a
    // time.
    const bool planar = file.colorModel == CORFFL_MODEL_RGB_PLANES;
    const int samples = file.colorModel == CORFFL_MODEL_RGBX ? 4 : 3;
    if ((entry->HandlerFlags & FF_TIFF_FAMILY) && (cls == IMC_RGB || cls == IMC_RGB36 || cls == IMC_RGB48)
        && (file.colorModel == CORFFL_MODEL_RGB || file.colorModel == CORFFL_MODEL_RGBX || planar) && resolution < pages
        && camera < 0) {
        const LONG named = lsmChannels(file);
        if (named > 1)
            channels = static_cast<int>(std::min<LONG>(named, 3));
    }
    if (channels > 1)
        cls = cls == IMC_RGB ? IMC_GRAY : cls == IMC_RGB36 ? IMC_GRAY12 : IMC_GRAY16;
    const int imageFrames = frames * channels;
    const int planes = channels > 1 && planar ? channels : planar ? 3 : 1;
    if (targetImage >= 0) {
        LONG targetClass = -1;
        CorImgControl(targetImage, COR_CTL_TYPE, 0, 0, &targetClass);
        if (targetClass != cls) {
            showError(owner, std::string("Incompatible image data type.\n") + path);
            return STDFILE_CANNOT_OPEN;
        }
    }

    // Resolution in dots per inch; a file without one counts as 75.
    LONG dpiX = 0, dpiY = 0;
    LONG rc = CorFflControl(&file, CORFFL_CTL_RESOLUTION, 1, 0, &dpiX);
    if (rc == CORFFL_ERR_UNSUPPORTED || rc == CORFFL_ERR_CORE_UNSUPPORTED) {
        dpiX = 75;
    } else if (rc != 0) {
        showError(owner, std::string("File read error: ") + path + " (4)");
        return STDFILE_CANNOT_OPEN;
    }
    rc = CorFflControl(&file, CORFFL_CTL_RESOLUTION, 2, 0, &dpiY);
    if (rc == CORFFL_ERR_UNSUPPORTED || rc == CORFFL_ERR_CORE_UNSUPPORTED) {
        dpiY = dpiX;
    } else if (rc != 0) {
        showError(owner, std::string("File read error: ") + path + " (5)");
        return STDFILE_CANNOT_OPEN;
    }
    dpiX = std::clamp<LONG>(dpiX, 25, 1000000);
    dpiY = std::clamp<LONG>(dpiY, 25, 1000000);

    // What the image will not hold of the file's form, for a later save.
    StoredForm form;
    if (file.colorModel == CORFFL_MODEL_BILEVEL)
        form.flags |= kFormBilevel;
    if (channels > 1) {
        // A reload asks for the file's pages, not for the frames they gave.
        form.flags |= kFormSplit;
        form.channels = channels;
    }
    LONG dropped = 0;
    if (CorFflControl(&file, CORFFL_CTL_STORED_FORM, 0, 0, &dropped) == 0)
        form.flags |= dropped & (CORFFL_FORM_ALPHA | CORFFL_FORM_CMYK);
    CorFflResolution raw {};
    if (CorFflControl(&file, CORFFL_CTL_RAW_RESOLUTION, 0, 0, &raw) == 0 && raw.unit == CORFFL_UNIT_NONE) {
        form.flags |= kFormUnitless;
        form.rawX = raw.x;
        form.rawY = raw.y;
    }

    // Square roots of another program's TIFF-family file are squared after
    // each frame, stretched to the class's largest value.
    const bool squareRoots = channels == 1 && (cls == IMC_GRAY16 || cls == IMC_GRAY12)
        && (entry->HandlerFlags & FF_TIFF_FAMILY) && !writtenHere(file) && holdsSquareRoots(file);

    // Layout of the delivered rows.
    bool uintToFloat = false;
    if (file.colorModel == CORFFL_MODEL_BILEVEL) {
        rc = CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    } else if (cls == IMC_FLOAT) {
        LONG isFloat = 0;
        if (entry->HandlerFlags & FF_TIFF_FAMILY) {
            if (CorFflControl(&file, CORFFL_CTL_FLOAT_SAMPLES, 0, 0, &isFloat) != 0)
                isFloat = 0;
        } else {
            isFloat = 1;
        }
        uintToFloat = !isFloat;
        rc = CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_FLOAT, 0, nullptr);
    } else if (cls == IMC_GRAY12 || cls == IMC_GRAY16 || cls == IMC_RGB36 || cls == IMC_RGB48) {
        rc = CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    } else {
        rc = 0;
    }
    if (rc != 0 && rc != CORFFL_ERR_UNSUPPORTED) {
        showError(owner, std::string("File read error: ") + path + " (6)");
        return STDFILE_CANNOT_OPEN;
    }

    // Image sizes travel as two 16-bit values (attribute 17): a wider or
    // taller image would load and then report 0 x 0 and fail to save.
    const LONG fileWidth = file.width, fileHeight = file.height;
    if (fileWidth <= 0 || fileHeight <= 0 || fileWidth > 0xFFFF || fileHeight > 0xFFFF) {
        showError(owner, std::string("Invalid image width or height (1 to 65535 pixels): ") + path);
        return STDFILE_CANNOT_OPEN;
    }
    LONG fileRowBytes = 0;
    if (CorFflControl(&file, CORFFL_CTL_ROW_BYTES, 0, 0, &fileRowBytes) != 0 || fileRowBytes <= 0)
        return STDFILE_CANNOT_OPEN;

    // The part of the image to load: the crop accepted in the preview, else
    // all of it.  Interlaced files are always loaded whole.
    LONG left = 0, top = 0, right = fileWidth - 1, bottom = fileHeight - 1;
    bool crop = file.rowOrder != 2 && request.CropRect[0] != -1 && selection.PreviewCrop;
    if (crop) {
        const LONG* c = request.CropRect;
        if (c[0] == 0 && c[1] == 0 && c[2] == fileWidth - 1 && c[3] == fileHeight - 1) {
            selection.PreviewCrop = 0;
            crop = false;
        } else {
            left = c[0];
            top = c[1];
            right = std::min(c[2], fileWidth - 1);
            bottom = std::min(c[3], fileHeight - 1);
            if (left >= right)
                left = std::max<LONG>(0, right - 10);
            if (top >= bottom)
                top = std::max<LONG>(0, bottom - 10);
            if (left < 0 || top < 0 || left >= fileWidth || top >= fileHeight) {
                showError(owner, std::string("Invalid image width (1 to 65535 pixels): ") + path);
                return STDFILE_CANNOT_OPEN;
            }
        }
    }
    const LONG cropWidth = right - left + 1, cropHeight = bottom - top + 1;
    // Delivered rows hold whole pixels of one size.
    const size_t pixelBytes = static_cast<size_t>(fileRowBytes) / static_cast<size_t>(fileWidth);

    // The image.
    corimg::ImageOwner created;
    CORIMG image = targetImage;
    LONG width = cropWidth, height = cropHeight;
    if (targetImage >= 0) {
        WORD size[2] = {};
        CorImgControl(targetImage, COR_CTL_SIZE, 0, 0, size);
        width = std::min<LONG>(width, size[0]);
        height = std::min<LONG>(height, size[1]);
        LONG have = 0;
        CorImgControl(targetImage, COR_CTL_FRAME_COUNT, 0, 0, &have);
        if (have < imageFrames && CorImgInsertFrames(targetImage, -1, imageFrames - have, 0) != 0) {
            showError(owner, "Out of memory.");
            return STDFILE_NO_MEMORY;
        }
    } else {
        created.reset(CorImgCreateEx(cropWidth, cropHeight, imageFrames, cls, 0));
        if (!created) {
            showError(owner, "Out of memory.");
            return STDFILE_NO_MEMORY;
        }
        image = created.get();
    }
    const LONG lineBytes = CorImgLineBytes(width, cls);
    const bool direct = channels == 1 && !planar && !crop && greyMap.empty() && !uintToFloat
        && file.colorModel != CORFFL_MODEL_RGBX && width == fileWidth && fileRowBytes == lineBytes;
    std::vector<BYTE> rowBuffer(static_cast<size_t>(fileRowBytes));
    if (crop) {
        // Cut out of the file: no file name of its own.
        const LONG rect[4] = {left, top, right, bottom};
        CorImgSetData(image, rect, sizeof rect, kTagCrop);
    }

    const WORD total = static_cast<WORD>(std::min<LONG>(totalImages, 0xFFFF));
    CorImgSetData(image, &total, sizeof total, kTagTotalImages);
    const bool partial = resolution < 0 && (range.first != 0 || range.count != pages || range.step > 1);

    // Texts, then the frames.
    copyText(file, image, CORFFL_CTL_TITLE, COR_CTL_SET_TITLE);
    copyText(file, image, CORFFL_CTL_DESCRIPTION, COR_CTL_SET_COMMENT);
    copyText(file, image, CORFFL_CTL_ARTIST, COR_CTL_SET_AUTHOR);
    copyText(file, image, CORFFL_CTL_FURTHER_TEXT, COR_CTL_SET_TEXT2);
    // The file's date, else the time it was last written; a file held in
    // memory has neither.
    const char* datedPath = fromMemory ? nullptr : request.Path;
    FILETIME imageDate {};
    if (fileDate(file, datedPath, imageDate))
        CorImgControl(image, COR_CTL_SET_DATE, 3, 0, &imageDate);
    if (havePalette)
        CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);

    if (progress) {
        const std::string text = "Loading\n" + fileNameOnly(path);
        progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        progress(PROGRESS_RANGE, 0, frames > 1 ? std::min(frames, 32000) : height * planes, 0);
    }
    const int divisor = frames < 32000 ? 1 : frames / 32000 + 1;
    bool cancelled = false;
    LONG readError = 0;
    const size_t blockRows = std::max<size_t>(1, kBlockBytes / static_cast<size_t>(lineBytes));
    for (int i = 0; i < frames && !cancelled && !readError; ++i) {
        const int page = range.first + i * range.step;
        if (i > 0 && !selectPage(file, page)) {
            readError = CORFFL_ERR_READ;
            break;
        }
        // Split channels: channel c of this page is frame c x frames + i.
        std::vector<corimg::AreaOwner> areas;
        std::vector<BYTE*> bases;
        for (int c = 0; c < channels; ++c) {
            areas.emplace_back(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, c * frames + i));
            bases.push_back(areas.back().get() ? static_cast<BYTE*>(CorImgGetRowPtr(areas.back().get(), 0)) : nullptr);
            if (!bases.back()) {
                showError(owner, "Out of memory.");
                return STDFILE_NO_MEMORY;
            }
        }
        BYTE* base = bases[0];
        // A split file cut short (an acquisition that was stopped) loads
        // with zeros from the first row that could not be read.
        bool zeros = false;
        // Rows come top-down, bottom-up or in the four passes of an
        // interlaced file; a smaller target takes the rows that fit it.  A
        // crop starts at its first row in the file.  Files of colour planes
        // deliver the rows of each plane in turn.
        const LONG rowOrder = file.rowOrder;
        LONG firstRow = 0;
        LONG fileRows = rowOrder == 0 ? height : fileHeight;
        if (crop) {
            firstRow = rowOrder == 1 ? fileHeight - 1 - bottom : top;
            fileRows = cropHeight;
        }
        LONG position = 0; // rows of this page read so far
        for (int p = 0; p < planes && !readError && !cancelled; ++p) {
            const LONG want = p * fileHeight + firstRow;
            if (want != position) {
                // A module that cannot seek is read up to the row.
                if (CorFflSeekRow(&file, want) != 0) {
                    if (want < position)
                        readError = CORFFL_ERR_SEEK;
                    for (; position < want && !readError; ++position)
                        readError = CorFflReadRows(&file, rowBuffer.data(), 1);
                }
                position = want;
            }
            for (LONG r = 0; r < fileRows && !readError;) {
                if (frames == 1 && progressStep(progress, r + fileRows * p)) {
                    cancelled = true;
                    break;
                }
                if (direct && rowOrder == 0) {
                    const LONG n = static_cast<LONG>(std::min<size_t>(blockRows, static_cast<size_t>(height - r)));
                    readError = CorFflReadRows(&file, base + size_t(r) * lineBytes, n);
                    r += n;
                    position += n;
                    continue;
                }
                // Row by row: the row's place or its layout differs.
                const LONG end = static_cast<LONG>(std::min<size_t>(size_t(r) + blockRows, size_t(fileRows)));
                for (; r < end && !readError; ++r) {
                    const LONG place = imageRowOf(rowOrder, firstRow + r, fileHeight) - top;
                    ++position;
                    if (place < 0 || place >= height) {
                        readError = CorFflReadRows(&file, rowBuffer.data(), 1); // outside a smaller target
                        continue;
                    }
                    BYTE* dst = base + size_t(place) * lineBytes;
                    if (direct) {
                        readError = CorFflReadRows(&file, dst, 1);
                        continue;
                    }
                    readError = CorFflReadRows(&file, rowBuffer.data(), 1);
                    if (readError && channels > 1 && (zeros || r == 0 || i == frames - 1)) {
                        zeros = true;
                        readError = 0;
                        for (int c = planar ? p : 0; c < (planar ? p + 1 : channels); ++c)
                            std::memset(
                                bases[size_t(c)] + size_t(place) * lineBytes, 0, static_cast<size_t>(lineBytes));
                        continue;
                    }
                    if (readError)
                        break;
                    const BYTE* src = rowBuffer.data() + size_t(left) * pixelBytes;
                    const size_t sample = cls == IMC_GRAY || cls == IMC_RGB ? 1 : 2;
                    if (channels > 1 && planar) {
                        // Plane p is channel p.
                        std::memcpy(bases[size_t(p)] + size_t(place) * lineBytes, src, size_t(width) * sample);
                    } else if (channels > 1) {
                        // Sample c of every pixel into channel c's frame.
                        for (int c = 0; c < channels; ++c) {
                            BYTE* out = bases[size_t(c)] + size_t(place) * lineBytes;
                            const BYTE* in = src + size_t(c) * sample;
                            if (sample == 1) {
                                for (LONG x = 0; x < width; ++x)
                                    out[x] = in[size_t(x) * samples];
                            } else {
                                for (LONG x = 0; x < width; ++x)
                                    std::memcpy(out + size_t(x) * 2, in + size_t(x) * samples * 2, 2);
                            }
                        }
                    } else if (planar) {
                        // Plane p is every third sample from sample p.
                        for (LONG x = 0; x < width; ++x)
                            std::memcpy(dst + (size_t(x) * 3 + size_t(p)) * sample, src + size_t(x) * sample, sample);
                    } else if (!greyMap.empty()) {
                        for (LONG x = 0; x < width; ++x)
                            dst[x] = greyMap[src[x]];
                    } else if (uintToFloat) {
                        const auto* in = reinterpret_cast<const uint32_t*>(src);
                        auto* out = reinterpret_cast<float*>(dst);
                        for (LONG x = 0; x < width; ++x)
                            out[x] = static_cast<float>(in[x]);
                    } else if (file.colorModel == CORFFL_MODEL_RGBX) {
                        // Every fourth sample dropped.
                        for (LONG x = 0; x < width; ++x)
                            std::memcpy(dst + size_t(x) * 3 * sample, src + size_t(x) * 4 * sample, 3 * sample);
                    } else {
                        std::memcpy(dst, src, static_cast<size_t>(lineBytes));
                    }
                }
            }
        }
        if (squareRoots && !readError && !cancelled)
            squareSamples(base, width, height, lineBytes, cls == IMC_GRAY12 ? 4095 : 65535);
        // Each frame's date: its page's own, else the image's; a frame gets
        // none when neither exists.
        FILETIME frameDate {};
        if (!readError && (fileDate(file, datedPath, frameDate) || (frameDate = imageDate, hasDate(imageDate))))
            for (int c = 0; c < channels; ++c)
                CorImgControl(image, COR_CTL_SET_FRAME_DATE, 3, c * frames + i, &frameDate);
        if (!cancelled && !readError) // private tags of the page: tags.cpp
            tagsAfterPageRead(owner, file, *entry, image, i);
        if (frames > 1 && progressStep(progress, (i + 1) / divisor))
            cancelled = true;
    }
    if (progress) {
        if (!cancelled && !readError)
            progressStep(progress, frames > 1 ? frames / divisor : height * planes);
        progress(PROGRESS_END, 0, 0, 0);
    }
    if (cancelled)
        return STDFILE_FAILED; // the user's own choice: nothing to say
    if (readError) {
        showFileLibError(owner, readError, path);
        return STDFILE_FAILED;
    }

    tagsAfterFileRead(owner, file, *entry, image, path); // private tags of the file: tags.cpp
    uint8_t table[kLutBytes];
    if (!compixTable.empty() && !lutOf(image, -1, table))
        attachLut(image, -1, compixTable.data());

    // Where the image came from, its format and resolution.
    if (partial) {
        const Range stored = range;
        CorImgSetData(image, &stored, sizeof stored, kTagRange);
    }
    if (partial || crop) {
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
        CorImgSetData(image, request.Path, static_cast<LONG>(std::strlen(request.Path) + 1), kTagSourcePath);
    } else {
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, request.Path);
        CorImgDeleteData(image, kTagRange);
    }
    if (resolution >= 0 && rememberResolution) {
        const WORD index = static_cast<WORD>(resolution);
        CorImgSetData(image, &index, sizeof index, kTagResolution);
    }
    const std::string format = extensionOf(*entry) + "," + std::to_string(file.option);
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format.c_str()));
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, DpmFromDpi(dpiX), nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, DpmFromDpi(dpiY), nullptr);
    if (form.flags) {
        CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &form.dpmX);
        CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &form.dpmY);
        CorImgSetLocalData(image, &form, sizeof form, kTagStoredForm, -1);
    } else {
        CorImgDeleteData(image, kTagStoredForm);
    }
    if (targetImage < 0 && imageFrames > 1) {
        COR_FRAME_RANGE fr {};
        CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &fr);
        fr.on = 1;
        CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &fr);
    }
    // Deep images get the display range of their values when the user
    // asked for it.
    if (selection.Stretch
        && (cls == IMC_GRAY12 || cls == IMC_GRAY16 || cls == IMC_FLOAT || cls == IMC_RGB36 || cls == IMC_RGB48))
        CorImgControl(image, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr);
    // A crop is a new picture: modified until it is saved.
    CorImgControl(image, COR_CTL_SET_MODIFIED, crop ? 1 : 0, 0, nullptr);
    if (targetImage >= 0)
        CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
    if (!writtenHere(file))
        announceFileRead(owner, *entry, request.Path, image);
    if (!fromMemory) // a calibration block at the start of the file: picheader.cpp
        calibrationFromPicHeader(owner, image, request.Path);
    return targetImage >= 0 ? targetImage : created.release();
}

} // namespace

} // namespace stdfile

using namespace stdfile;

namespace {

// The format of a request: from the text when given, else from the file.
// Shows the failure and answers false.
bool resolveFormat(HWND window, const char* path, const char* format, int& index)
{
    int error = 0;
    const std::string file = path ? path : "";
    index = format && *format ? formatIndexFromExt(format) : formatIndexFromFile(path, &error);
    if (index == kNoSuchFile) {
        showError(window, "Cannot open " + file + ": the file was not found.");
        return false;
    }
    if (index == kIsFolder) {
        showError(window, "Cannot open " + file + ": it is a folder, not a file.");
        return false;
    }
    if (index < 0 && error) {
        showFileLibError(window, error, path);
        return false;
    }
    if (index < 0) {
        showError(window, "Cannot open " + file + ": unknown format.");
        return false;
    }
    return true;
}

// The frames of a loaded image appended to a valid target image, which is
// answered then; else the loaded image.
LONG appendLoaded(HWND window, LONG target, LONG loaded, const std::string& what)
{
    if (loaded < 0 || target < 0)
        return loaded;
    LONG targetFrames = 0;
    if (CorImgControl(target, COR_CTL_FRAME_COUNT, 0, 0, &targetFrames) != 0)
        return loaded; // not an image: the new one stands alone
    const int rc = CorImgCopyFrames(target, loaded, 0, -1, -1);
    CorImgFree(loaded);
    if (rc != 0) {
        showError(window, "The frames of " + what + " do not fit the image.");
        return STDFILE_FAILED;
    }
    CorImgControl(target, COR_CTL_REDRAW, 0, 0, nullptr);
    return target;
}

bool usablePath(const char* path)
{
    return path && *path && std::strlen(path) < MAX_PATH;
}

// A request for one file in the format asked for or found.  Shows the failure
// and answers false.
bool startRequest(HWND window, const char* path, const char* format, LoadRequest& request)
{
    initLoadRequest(window, request);
    std::strcpy(request.Path, path);
    int index = -1;
    if (!resolveFormat(window, path, format, index))
        return false;
    request.FormatIndex = index;
    return true;
}

} // namespace

VT_EXPORT LONG StdFileLoad(HWND mainWindow, LPCSTR fileName, LPSTR format, ProgressCallback progress)
try {
    if (!usablePath(fileName))
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    if (!startRequest(window, fileName, format, request))
        return STDFILE_FAILED;
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    if (entry->HandlerFlags & FF_IMAGE_SET) {
        showError(window, std::string("Image sets cannot be opened here: ") + fileName);
        return STDFILE_FAILED;
    }
    const int result = loadImageFile(window, request, -1, progress);
    if (format && !*format)
        std::strcpy(format, entry->Pattern);
    return result;
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG StdFileLoadInVri(HWND mainWindow, LPCSTR fileName, LONG, LONG image, ProgressCallback progress)
try {
    if (!usablePath(fileName) || image < 0)
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    if (!startRequest(window, fileName, nullptr, request))
        return image;
    Range kept;
    WORD resolution = 0;
    if (CorImgGetData(image, kTagResolution, &resolution) == 0) {
        // One of several resolutions: the loader takes the same one.
    } else if (CorImgGetData(image, kTagRange, &kept) == 0) {
        request.FirstFrame = kept.first;
        request.FrameCount = kept.count;
        request.FrameStep = kept.step;
    } else {
        LONG count = 1;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count);
        // Each page of a file whose channels were split gave a frame
        // per channel.
        StoredForm form;
        LONG formSize = 0;
        if (CorImgGetDataSize(image, kTagStoredForm, &formSize) == 0 && formSize == LONG(sizeof form)
            && CorImgGetData(image, kTagStoredForm, &form) == 0 && (form.flags & kFormSplit) && form.channels > 1)
            count = std::max<LONG>(1, count / form.channels);
        request.FirstFrame = 0;
        request.FrameCount = count;
    }
    return loadImageFile(window, request, image, progress);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG StdFileImport(HWND mainWindow, ProgressCallback progress)
{
    const HWND window = libraryWindow(mainWindow);
    std::string path;
    if (!selectOpenFile(window, path))
        return STDFILE_FAILED;
    return StdFileLoad(window, path.c_str(), nullptr, progress);
}

VT_EXPORT LONG SequenceFileLoadEx(HWND mainWindow, LONG target, LPCSTR path, LPCSTR format, LONG first, LONG count,
    LONG step, LONG reportErrors, ProgressCallback progress)
try {
    if (!usablePath(path))
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    if (!startRequest(window, path, format, request))
        return STDFILE_FAILED;
    request.ReportOpenErrors = reportErrors;
    request.FirstFrame = first < 0 ? 0 : first;
    request.FrameCount = count == -1 ? -2 : count;
    request.FrameStep = step == 0 ? 1 : step;
    return appendLoaded(window, target, loadImageFile(window, request, -1, progress), path);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG SequenceMemoryLoad(
    HWND mainWindow, LONG target, void* source, LPCSTR format, LONG first, LONG count, ProgressCallback progress)
try {
    if (!source)
        return STDFILE_FAILED;
    const HWND window = libraryWindow(mainWindow);
    if (!format || !*format)
        format = StdFileFormatFromMemory(source);
    const int index = format ? formatIndexFromExt(format) : kNoFormat;
    if (index < 0) {
        showError(window, "The image held in memory is of an unknown format.");
        return STDFILE_FAILED;
    }
    LoadRequest request;
    initLoadRequest(window, request);
    request.FormatIndex = index;
    request.FromMemory = 1;
    request.MemorySource = source;
    request.FirstFrame = first < 0 ? 0 : first;
    request.FrameCount = count == -1 ? -2 : count;
    return appendLoaded(window, target, loadImageFile(window, request, -1, progress), "the image held in memory");
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG SequenceFileLoad(
    HWND mainWindow, LONG target, LPCSTR path, LPCSTR format, LONG first, LONG count, ProgressCallback progress)
{
    return SequenceFileLoadEx(mainWindow, target, path, format, first, count, 1, 1, progress);
}

VT_EXPORT void InitLoadRequest(HWND window, LoadRequest* request)
{
    if (request)
        initLoadRequest(window, *request);
}

VT_EXPORT LONG LoadImageFile(HWND owner, LoadRequest* request, LONG targetImage, ProgressCallback progress)
try {
    if (!request)
        return STDFILE_CANNOT_OPEN;
    return loadImageFile(libraryWindow(owner), *request, targetImage, progress);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

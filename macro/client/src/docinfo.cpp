// Document information for macros: the stage position of an image's frames
// (8165 read, 8170 written) and its frame and image properties (8171 read,
// 8172 written), served in the main program's process.
#include "failure.h"
#include "docinfo.h"
#include "capacity.h"
#include "pixelaccess.h"
#include "requestargs.h"
#include "state.h"

#include "corimg.h"
#include "vtbase/text.h"
#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtutil/timeprint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using vtmcall::appArg;
using vtmcall::appRequest;
using vtmcall::appRoom;
using vtmcall::imageWindows;
using vtmcall::kActiveDoc;

constexpr int kCurrentFrame = -1;
constexpr int kFrameRange = -2;
constexpr int kAllFrames = -3;
constexpr LONG kMaxStoredText = 512;

// The window of a document id (-3 the active image window) and its image;
// the image is negative when there is none.
struct Doc {
    HWND window = nullptr;
    CORIMG image = -1;
};

Doc findDoc(HWND mainWindow, LONG_PTR docArg)
{
    Doc doc;
    const int id = static_cast<int16_t>(docArg);
    if (id == kActiveDoc) {
        doc.window = reinterpret_cast<HWND>(appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0));
        doc.image = static_cast<CORIMG>(appRequest(mainWindow, REQ_ACTIVE_IMAGE, 0));
        return doc;
    }
    // A window that is not found must not fall back to the active one.
    doc.window = reinterpret_cast<HWND>(appRequest(mainWindow, REQ_WINDOW_BY_DOC_ID, id));
    if (doc.window)
        doc.image = static_cast<CORIMG>(appRequest(mainWindow, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(doc.window)));
    return doc;
}

LONG frameCount(CORIMG image)
{
    LONG count = 0;
    return CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count) < 0 ? 0 : count;
}

// The one frame a read addresses (index or -1 the current one); -1 when the
// selector is bad.
int readFrame(CORIMG image, LONG_PTR selector)
{
    const auto frame = static_cast<int32_t>(selector);
    if (frame == kCurrentFrame) {
        LONG current = 0;
        return CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current) < 0 ? -1 : static_cast<int>(current);
    }
    return frame >= 0 && frame < frameCount(image) ? frame : -1;
}

// The frames a write addresses; false when the selector is bad.
bool writeFrames(CORIMG image, LONG_PTR selector, std::vector<int>* frames)
{
    const auto frame = static_cast<int32_t>(selector);
    const LONG count = frameCount(image);
    frames->clear();
    if (frame == kAllFrames) {
        for (int f = 0; f < count; ++f)
            frames->push_back(f);
    } else if (frame == kFrameRange) {
        COR_FRAME_RANGE range {};
        if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) < 0)
            return false;
        const LONG first = std::max<LONG>(range.first, 0);
        const LONG end = std::min<LONG>(count, first + std::max<LONG>(range.count, 0));
        for (LONG f = first; f < end; ++f)
            frames->push_back(static_cast<int>(f));
    } else {
        const int one = readFrame(image, selector);
        if (one < 0)
            return false;
        frames->push_back(one);
    }
    return true;
}

void broadcastChange(HWND mainWindow, LONG tag, HWND window)
{
    BroadcastRequest event {TE_DOC_INFO_CHANGED, static_cast<WPARAM>(tag), reinterpret_cast<LPARAM>(window)};
    appRequest(mainWindow, REQ_BROADCAST, reinterpret_cast<LPARAM>(&event));
}

void markModified(CORIMG image)
{
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
}

// ---- Stage position ------------------------------------------------------
LONG positionTag(LONG_PTR axis)
{
    switch (axis) {
    case 30:
        return -882;
    case 31:
        return -881;
    case 32:
        return -880;
    default:
        return 0;
    }
}

LONG getPosition(HWND mainWindow, const MacroRequest* r)
{
    const CORIMG image = findDoc(mainWindow, appArg(r, 1)).image;
    if (image < 0)
        return MCR_NO_IMAGE;
    const LONG tag = positionTag(appArg(r, 2));
    auto* out = reinterpret_cast<unsigned char*>(appArg(r, 4));
    if (!tag || !out || appRoom(r, 4, 8) < 8)
        return MCR_BAD_ARGUMENT;
    const int frame = readFrame(image, appArg(r, 3));
    if (frame < 0)
        return MCR_BAD_ARGUMENT;
    std::memset(out, 0, 8);
    LONG size = 0;
    double value = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) >= 0 && size == sizeof value
        && CorImgGetFrameData(image, tag, frame, &value) >= 0) {
        const int16_t valid = 1;
        const auto single = static_cast<float>(value);
        std::memcpy(out, &valid, sizeof valid);
        std::memcpy(out + 4, &single, sizeof single);
    }
    return 0;
}

LONG setPosition(HWND mainWindow, const MacroRequest* r)
{
    const auto* value = reinterpret_cast<const unsigned char*>(appArg(r, 4));
    if (!value || appRoom(r, 4, 8) < 8)
        return MCR_BAD_ARGUMENT;
    const Doc doc = findDoc(mainWindow, appArg(r, 1));
    if (doc.image < 0)
        return MCR_NO_IMAGE;
    const LONG tag = positionTag(appArg(r, 2));
    std::vector<int> frames;
    if (!tag || !writeFrames(doc.image, appArg(r, 3), &frames))
        return MCR_BAD_ARGUMENT;
    for (int frame : frames)
        CorImgSetFrameData(doc.image, value, 8, tag, frame);
    markModified(doc.image);
    broadcastChange(mainWindow, tag, doc.window);
    return 0;
}

// ---- Properties ----------------------------------------------------------
enum class Kind { None, Number, Text, Date, Pair, Quad, Triple };

struct Property {
    Kind kind = Kind::None;
    LONG tag = 0;
    size_t offset = 0; // of the field inside an image record
};

Property property(LONG_PTR code)
{
    static const LONG kNumbers[] = {-882, -881, -880, -879, -864, -876, -877, -862, -854, -853};
    static const LONG kTexts[] = {-878, -875, -844, -842, -841, -840, -843};
    static const size_t kQuadOffsets[] = {0, 8, 4, 12};
    if (code >= 0 && code <= 9)
        return {Kind::Number, kNumbers[code], 0};
    if (code >= 10 && code <= 16)
        return {Kind::Text, kTexts[code - 10], 0};
    switch (code) {
    case 20:
        return {Kind::Date, 0, 0};
    case 21:
        return {Kind::Number, -863, 0};
    case 30:
    case 31:
        return {Kind::Pair, -894, static_cast<size_t>(code - 30) * 2};
    case 32:
    case 33:
    case 34:
    case 35:
        return {Kind::Quad, -848, kQuadOffsets[code - 32]};
    case 36:
    case 37:
    case 38:
    case 39:
        return {Kind::Quad, -849, kQuadOffsets[code - 36]};
    case 50:
        return {Kind::Number, -851, 0};
    case 51:
        return {Kind::Number, -852, 0};
    case 52:
    case 53:
    case 54:
        return {Kind::Triple, -850, static_cast<size_t>(code - 52) * 8};
    default:
        return {};
    }
}

constexpr size_t recordSize(Kind kind)
{
    return kind == Kind::Pair ? 4 : kind == Kind::Quad ? 16 : kind == Kind::Triple ? 24 : 0;
}

// An image record of its fixed size; the default content when absent or of
// another size.  False when absent.
bool readRecord(CORIMG image, const Property& p, unsigned char* record)
{
    const size_t size = recordSize(p.kind);
    std::memset(record, 0, size);
    if (p.kind == Kind::Pair) {
        const int16_t ones[2] = {1, 1};
        std::memcpy(record, ones, sizeof ones);
    }
    LONG stored = 0;
    if (CorImgGetDataSize(image, p.tag, &stored) < 0 || stored != static_cast<LONG>(size))
        return false;
    return CorImgGetData(image, p.tag, record) >= 0;
}

// The decimal number at `text`, or 0.
long decimalAt(const char* text, size_t at, size_t length)
{
    if (at >= length)
        return 0;
    return std::strtol(text + at, nullptr, 10);
}

// Exposure (code 8) or gain (code 9) read from the image's information text.
LONG fromInformation(CORIMG image, LONG_PTR code, double* result)
{
    const int length = CorImgControl(image, COR_CTL_TEXT_LENGTH | COR_CTL_COMMENT, 0, 0, nullptr);
    if (length <= 1)
        return MCR_ABSENT;
    std::vector<char> text(static_cast<size_t>(length) + 2, '\0');
    if (CorImgControl(image, COR_CTL_COMMENT, 0, static_cast<LONG>(text.size()), text.data()) < 0)
        return MCR_ABSENT;
    text.back() = '\0';
    const size_t size = std::strlen(text.data());
    if (code == 8) {
        const char* found = std::strstr(text.data(), "Exposure: ");
        if (!found)
            return MCR_ABSENT;
        const auto start = static_cast<size_t>(found - text.data());
        const long a = decimalAt(text.data(), start + 10, size);
        const long b = decimalAt(text.data(), start + 16, size);
        const long c = decimalAt(text.data(), start + 21, size);
        const long d = decimalAt(text.data(), start + 26, size);
        const auto t = static_cast<uint32_t>((1440 * a + 60 * b + c) * 1000 + d);
        if (t == 0)
            return MCR_ABSENT;
        *result = t * 0.001;
        return 0;
    }
    const char* found = std::strstr(text.data(), "Gain: ");
    if (!found)
        return MCR_ABSENT;
    const double gain = std::strtod(found + 6, nullptr);
    if (!(gain > 0))
        return MCR_ABSENT;
    *result = gain;
    return 0;
}

LONG getProperty(HWND mainWindow, const MacroRequest* r)
{
    const CORIMG image = findDoc(mainWindow, appArg(r, 1)).image;
    if (image < 0)
        return MCR_NO_IMAGE;
    const LONG_PTR code = appArg(r, 2);
    const Property p = property(code);
    auto* out = reinterpret_cast<unsigned char*>(appArg(r, 4));
    if (p.kind == Kind::None || !out)
        return MCR_BAD_ARGUMENT;
    const auto selector = static_cast<int32_t>(appArg(r, 3));
    int frame = kAllFrames;
    if (selector != kAllFrames || p.kind != Kind::Date) {
        frame = readFrame(image, selector);
        if (frame < 0)
            return MCR_BAD_ARGUMENT;
    }
    switch (p.kind) {
    case Kind::Number:
    case Kind::Text: {
        const bool number = p.kind == Kind::Number;
        const size_t capacity = appRoom(r, 4, number ? 8 : 4096);
        if (capacity < (number ? 8u : 1u))
            return MCR_BAD_ARGUMENT;
        LONG size = 0;
        if (CorImgGetFrameDataSize(image, p.tag, frame, &size) < 0 || size <= 0) {
            double value = 0;
            if (!number || (code != 8 && code != 9))
                return MCR_ABSENT;
            const LONG answer = fromInformation(image, code, &value);
            if (answer == 0)
                std::memcpy(out, &value, sizeof value);
            return answer;
        }
        if (number ? size != 8 : size > kMaxStoredText)
            return MCR_WRONG_SIZE;
        std::vector<char> data(static_cast<size_t>(size) + 1, '\0');
        if (CorImgGetFrameData(image, p.tag, frame, data.data()) < 0)
            return MCR_ABSENT;
        if (number) {
            std::memcpy(out, data.data(), 8);
        } else {
            const size_t length = std::min(std::strlen(data.data()), capacity - 1);
            std::memcpy(out, data.data(), length);
            out[length] = '\0';
        }
        return 0;
    }
    case Kind::Date: {
        if (appRoom(r, 4, 8) < 8)
            return MCR_BAD_ARGUMENT;
        FILETIME time {};
        const int answer = frame == kAllFrames ? CorImgControl(image, COR_CTL_DATE, 3, 0, &time)
                                               : CorImgControl(image, COR_CTL_FRAME_DATE, 3, frame, &time);
        double date = 0;
        if (answer < 0 || !KsFileTimeToDate(time, &date))
            return MCR_ABSENT;
        std::memcpy(out, &date, sizeof date);
        return 0;
    }
    case Kind::Pair:
    case Kind::Quad:
    case Kind::Triple: {
        const size_t width = p.kind == Kind::Triple ? 8 : 4;
        if (appRoom(r, 4, width) < width)
            return MCR_BAD_ARGUMENT;
        unsigned char record[24];
        const bool present = readRecord(image, p, record);
        if (p.kind == Kind::Pair) {
            int16_t half = 0;
            std::memcpy(&half, record + p.offset, sizeof half);
            const int32_t value = half;
            std::memcpy(out, &value, sizeof value);
        } else {
            std::memcpy(out, record + p.offset, width);
        }
        return present ? 0 : MCR_ABSENT;
    }
    case Kind::None:
        break;
    }
    return MCR_BAD_ARGUMENT;
}

LONG setProperty(HWND mainWindow, const MacroRequest* r)
{
    const auto* value = reinterpret_cast<const unsigned char*>(appArg(r, 4));
    if (!value)
        return MCR_BAD_ARGUMENT;
    const Doc doc = findDoc(mainWindow, appArg(r, 1));
    if (doc.image < 0)
        return MCR_NO_IMAGE;
    const Property p = property(appArg(r, 2));
    std::vector<int> frames;
    if (p.kind == Kind::None || !writeFrames(doc.image, appArg(r, 3), &frames))
        return MCR_BAD_ARGUMENT;
    switch (p.kind) {
    case Kind::Number:
    case Kind::Text: {
        LONG size = 8;
        if (p.kind == Kind::Number) {
            if (appRoom(r, 4, 8) < 8)
                return MCR_BAD_ARGUMENT;
        } else {
            // The text ends at its NUL or at the end of its declared block.
            // A measured text (size -1) ends at its NUL.
            const bool sized = (r->flags[3] & MACRO_ARG_IN) && r->sizes[3] > 0;
            const auto* text = reinterpret_cast<const char*>(value);
            const size_t length = sized ? strnlen(text, static_cast<size_t>(r->sizes[3])) : std::strlen(text);
            if (sized && length == static_cast<size_t>(r->sizes[3]))
                return MCR_BAD_ARGUMENT; // no NUL inside the block
            size = static_cast<LONG>(length + 1);
        }
        for (int frame : frames)
            CorImgSetFrameData(doc.image, value, size, p.tag, frame);
        markModified(doc.image);
        broadcastChange(mainWindow, p.tag, doc.window);
        return 0;
    }
    case Kind::Date: {
        double date = 0;
        FILETIME time {};
        if (appRoom(r, 4, 8) < 8)
            return MCR_BAD_ARGUMENT;
        std::memcpy(&date, value, sizeof date);
        if (!KsDateToFileTime(date, &time))
            return MCR_BAD_ARGUMENT;
        if (static_cast<int32_t>(appArg(r, 3)) == kAllFrames) {
            CorImgControl(doc.image, COR_CTL_SET_DATE, 3, 0, &time);
        } else {
            for (int frame : frames)
                CorImgControl(doc.image, COR_CTL_SET_FRAME_DATE, 3, frame, &time);
        }
        return 0;
    }
    case Kind::Pair:
    case Kind::Quad:
    case Kind::Triple: {
        const size_t width = p.kind == Kind::Triple ? 8 : 4;
        if (appRoom(r, 4, width) < width)
            return MCR_BAD_ARGUMENT;
        unsigned char record[24];
        readRecord(doc.image, p, record);
        if (p.kind == Kind::Pair) {
            int32_t whole = 0;
            std::memcpy(&whole, value, sizeof whole);
            const auto half = static_cast<int16_t>(whole);
            std::memcpy(record + p.offset, &half, sizeof half);
        } else {
            std::memcpy(record + p.offset, value, width);
        }
        CorImgSetData(doc.image, record, static_cast<LONG>(recordSize(p.kind)), p.tag);
        markModified(doc.image);
        return 0;
    }
    case Kind::None:
        break;
    }
    return MCR_BAD_ARGUMENT;
}

// ---- Document information (8070) and search (8160) -----------------------
constexpr size_t kSummarySize = 24;
constexpr int32_t kTitleSize = 4096;

std::string windowTitle(HWND mainWindow, HWND window, int32_t size)
{
    std::vector<char> name(static_cast<size_t>(size) + 1, '\0');
    WindowTextRequest request {window, name.data(), size, 0};
    if (!appRequest(mainWindow, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&request)))
        return {};
    name.back() = '\0';
    return name.data();
}

// Copies a text into an output slot as far as it has room.
LONG textOut(const MacroRequest* r, int n, const char* text)
{
    auto* out = reinterpret_cast<char*>(appArg(r, n));
    const size_t capacity = appRoom(r, n, kTitleSize);
    if (!out || capacity == 0)
        return MCR_BAD_ARGUMENT;
    const size_t length = std::min(std::strlen(text), capacity - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
    return 0;
}

LONG imageText(CORIMG image, int code, const MacroRequest* r)
{
    std::vector<char> text(static_cast<size_t>(kTitleSize) + 1, '\0');
    if (CorImgControl(image, code, 0, kTitleSize, text.data()) < 0)
        text[0] = '\0';
    text.back() = '\0';
    return textOut(r, 3, text.data());
}

LONG docIdList(HWND mainWindow, const MacroRequest* r)
{
    auto* out = reinterpret_cast<unsigned char*>(appArg(r, 3));
    const auto capacity = std::min<size_t>(
        static_cast<size_t>(std::max<int16_t>(static_cast<int16_t>(appArg(r, 2)), 0)), appRoom(r, 3, SIZE_MAX) / 2);
    std::vector<HWND> windows;
    try {
        windows = imageWindows(mainWindow);
    } catch (const std::bad_alloc&) {
        return MCR_NO_MEMORY;
    }
    size_t stored = 0;
    for (HWND window : windows) {
        if (stored == capacity)
            break;
        const auto id
            = static_cast<int16_t>(appRequest(mainWindow, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
        std::memcpy(out + 2 * stored++, &id, sizeof id);
    }
    return static_cast<LONG>(stored);
}

// Writes a summary: the size and rectangle given, the image's type and bits.
void writeSummary(unsigned char* out, CORIMG image, const WORD size[2], const RECT& rect)
{
    LONG type = 0;
    LONG bits = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(image, COR_CTL_BITS, 0, 0, &bits);
    const uint16_t head[4] = {size[0], size[1], static_cast<uint16_t>(type), static_cast<uint16_t>(bits)};
    const int32_t corners[4] = {rect.left, rect.top, rect.right, rect.bottom};
    std::memcpy(out, head, sizeof head);
    std::memcpy(out + sizeof head, corners, sizeof corners);
}

LONG imageSummary(CORIMG image, const MacroRequest* r)
{
    auto* out = reinterpret_cast<unsigned char*>(appArg(r, 3));
    if (appRoom(r, 3, kSummarySize) < kSummarySize)
        return MCR_BAD_ARGUMENT;
    WORD size[2] = {};
    RECT rect {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_RECT, 0, 0, &rect);
    writeSummary(out, image, size, rect);
    return 0;
}

// The summary of the area of the pixel access open on the image: its
// size and rectangle, the image's type and bits; -7 without an access.
LONG accessSummary(CORIMG image, const MacroRequest* r)
{
    const CORAREA area = vtmcall::openAccessArea(image);
    auto* out = reinterpret_cast<unsigned char*>(appArg(r, 3));
    if (!area || appRoom(r, 3, kSummarySize) < kSummarySize)
        return MCR_BAD_ARGUMENT;
    WORD size[2] = {};
    RECT rect {};
    if (CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size) < 0
        || CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect) < 0)
        return MCR_BAD_ARGUMENT;
    writeSummary(out, image, size, rect);
    return 0;
}

LONG store32(const MacroRequest* r, int32_t value)
{
    auto* out = reinterpret_cast<void*>(appArg(r, 3));
    if (appRoom(r, 3, 4) < 4)
        return MCR_BAD_ARGUMENT;
    std::memcpy(out, &value, sizeof value);
    return 0;
}

LONG serveDocGet(HWND mainWindow, const MacroRequest* r)
{
    const LONG_PTR attribute = appArg(r, 1);
    if (!appArg(r, 3))
        return MCR_BAD_ARGUMENT;
    const int id = static_cast<int16_t>(appArg(r, 2));
    switch (attribute) {
    case 6:
        return docIdList(mainWindow, r);
    case 27:
    case 33:
    case 34:
    case 35: {
        const HWND window = id == kActiveDoc ? reinterpret_cast<HWND>(appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0))
                                             : reinterpret_cast<HWND>(appRequest(mainWindow, REQ_WINDOW_BY_DOC_ID, id));
        if (attribute == 27)
            return textOut(r, 3, window ? windowTitle(mainWindow, window, kTitleSize).c_str() : "");
        if (!window)
            return MCR_NO_IMAGE;
        if (attribute == 35) {
            const auto zoom
                = static_cast<int32_t>(appRequest(mainWindow, REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(window)));
            if (zoom == 0)
                return MCR_BAD_ARGUMENT;
            return store32(r, zoom > 0 ? zoom * 100 : -100 / zoom);
        }
        const auto origin
            = static_cast<uint32_t>(appRequest(mainWindow, REQ_WINDOW_ORIGIN, reinterpret_cast<LPARAM>(window)));
        return store32(r, static_cast<int16_t>(attribute == 33 ? origin & 0xFFFF : origin >> 16));
    }
    default:
        break;
    }
    const CORIMG image = findDoc(mainWindow, appArg(r, 2)).image;
    switch (attribute) {
    case 7:
    case 8:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 29:
    case 36:
        if (image < 0)
            return MCR_NO_IMAGE;
        break;
    default:
        return MCR_BAD_ARGUMENT;
    }
    switch (attribute) {
    case 7:
        return imageSummary(image, r);
    case 8:
        return accessSummary(image, r);
    case 20:
        return imageText(image, COR_CTL_TITLE, r);
    case 21:
        return imageText(image, COR_CTL_AUTHOR, r);
    case 22:
        return imageText(image, COR_CTL_DATE, r);
    case 23:
        return imageText(image, COR_CTL_COMMENT, r);
    case 29:
        return imageText(image, COR_CTL_FILE_NAME, r);
    case 36:
        return imageText(image, 87, r);
    case 24:
    case 25: {
        LONG resolution = 0;
        CorImgControl(image, COR_CTL_RESOLUTION32, attribute == 24 ? 1 : 2, 0, &resolution);
        return store32(r, resolution);
    }
    case 26: {
        double range[2] = {};
        auto* out = reinterpret_cast<unsigned char*>(appArg(r, 3));
        if (appRoom(r, 3, 8) < 8)
            return MCR_BAD_ARGUMENT;
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        const float singles[2] = {static_cast<float>(range[0]), static_cast<float>(range[1])};
        std::memcpy(out, singles, sizeof singles);
        return 0;
    }
    default:
        return MCR_BAD_ARGUMENT;
    }
}

LONG serveDocFind(HWND mainWindow, const MacroRequest* r)
{
    const auto* title = reinterpret_cast<const char*>(appArg(r, 1));
    if (!title)
        return MCR_BAD_ARGUMENT;
    for (HWND window : imageWindows(mainWindow))
        if (vtbase::equalNoCase(windowTitle(mainWindow, window, 260), title))
            return static_cast<uint16_t>(appRequest(mainWindow, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
    return MCR_NOT_FOUND;
}

// ---- Click position (8090) -----------------------------------------------
// The main program shows the prompt and waits for a click into an image
// window (mode 3); the cursor position is then taken in image coordinates.
LONG serveDocClick(HWND mainWindow, const MacroRequest* r)
{
    auto* out = reinterpret_cast<unsigned char*>(appArg(r, 2));
    if (!out || appRoom(r, 2, sizeof(POINT)) < sizeof(POINT))
        return MCR_BAD_ARGUMENT;
    const POINT origin {0, 0};
    std::memcpy(out, &origin, sizeof origin);
    const auto answer
        = static_cast<LONG>(SendMessage(mainWindow, MSG_MACRO_MESSAGE, 3, static_cast<LPARAM>(appArg(r, 1))));
    if (answer < 0)
        return answer;
    POINT windowPoint {};
    GetCursorPos(&windowPoint);
    const HWND active = reinterpret_cast<HWND>(appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0));
    ScreenToClient(active, &windowPoint);
    POINT imagePoint {};
    PointListRequest request {active, &imagePoint, &windowPoint, 1};
    const auto converted
        = static_cast<LONG>(appRequest(mainWindow, REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&request)));
    std::memcpy(out, &imagePoint, sizeof imagePoint);
    return converted;
}

} // namespace

bool vtmcall::serveDocInfoCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result)
{
    switch (command) {
    case 8070:
        *result = serveDocGet(mainWindow, request);
        return true;
    case 8090:
        *result = serveDocClick(mainWindow, request);
        return true;
    case 8160:
        *result = serveDocFind(mainWindow, request);
        return true;
    case 8165:
        *result = getPosition(mainWindow, request);
        return true;
    case 8170:
        *result = setPosition(mainWindow, request);
        return true;
    case 8171:
        *result = getProperty(mainWindow, request);
        return true;
    case 8172:
        *result = setProperty(mainWindow, request);
        return true;
    default:
        return false;
    }
}

namespace {

void storeShortAt(void* buffer, LRESULT value)
{
    const auto v = static_cast<int16_t>(value);
    std::memcpy(buffer, &v, sizeof v);
}

// The window of a document id in the main program (-3 the active one).
HWND docWindow(HWND mainWindow, LONG doc)
{
    if (doc == kActiveDoc)
        return reinterpret_cast<HWND>(appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0));
    return reinterpret_cast<HWND>(appRequest(mainWindow, REQ_WINDOW_BY_DOC_ID, doc));
}

// The output of an attribute sent as command 8070: its flags and size;
// false for an attribute that is not sent.
bool sentOutput(LONG attribute, LONG doc, DWORD* flags, LONG* size)
{
    switch (attribute) {
    case 6:
        *flags = MACRO_ARG_OUT;
        *size = 2 * std::max<LONG>(doc, 0);
        return true;
    case 7:
    case 8:
        *flags = MACRO_ARG_OUT;
        *size = 24;
        return true;
    case 20:
    case 21:
    case 22:
    case 23:
    case 27:
    case 29:
    case 36:
        *flags = MACRO_ARG_OUT_TEXT;
        *size = kTitleSize;
        return true;
    case 24:
    case 25:
    case 33:
    case 34:
    case 35:
        *flags = MACRO_ARG_OUT;
        *size = 4;
        return true;
    case 26:
    case 30:
    case 31:
    case 32:
        *flags = MACRO_ARG_OUT;
        *size = 8;
        return true;
    default:
        return false;
    }
}

LONG docGet(LONG attribute, LONG doc, void* buffer)
{
    HWND mainWindow = vtmcall::knownMainWindow();
    if (!mainWindow) {
        if (const LONG rc = vtmcall::findMainWindow(); rc != 0)
            return rc;
        mainWindow = vtmcall::knownMainWindow();
    }
    if (!appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0))
        return MCR_NO_IMAGE;
    doc = static_cast<int16_t>(doc);
    switch (attribute) {
    case 1:
    case 3:
    case 5:
    case 2:
    case 40:
    case 41:
        if (!buffer)
            return MCR_BAD_ARGUMENT;
        if (!vtmcall::callerHolds(buffer, attribute == 2 ? sizeof(uint32_t) : sizeof(int16_t)))
            return MCR_BAD_ARGUMENT;
        break;
    default:
        break;
    }
    switch (attribute) {
    case 1:
        storeShortAt(buffer, appRequest(mainWindow, REQ_WINDOW_DOC_ID, 0));
        return 0;
    case 2: {
        const uint32_t id = vtHandleId(docWindow(mainWindow, doc));
        std::memcpy(buffer, &id, sizeof id);
        return 0;
    }
    case 3: {
        const HWND window = doc == kActiveDoc ? nullptr : docWindow(mainWindow, doc);
        if (doc != kActiveDoc && !window)
            return MCR_NO_IMAGE;
        storeShortAt(buffer, appRequest(mainWindow, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
        return 0;
    }
    case 5:
        storeShortAt(buffer, appRequest(mainWindow, REQ_LIST_IMAGES, 0));
        return 0;
    case 40:
    case 41: {
        const HWND view = docWindow(mainWindow, doc);
        const auto frame = view
            ? reinterpret_cast<HWND>(appRequest(mainWindow, REQ_FRAME_OF_VIEW, reinterpret_cast<LPARAM>(view)))
            : nullptr;
        RECT rect {};
        if (!frame || !GetWindowRect(frame, &rect))
            return MCR_NO_IMAGE;
        POINT corner {rect.left, rect.top};
        if (const HWND parent = GetParent(frame))
            ScreenToClient(parent, &corner);
        storeShortAt(buffer, attribute == 40 ? corner.x : corner.y);
        return 0;
    }
    default:
        break;
    }
    DWORD flags = 0;
    LONG size = 0;
    if (!sentOutput(attribute, doc, &flags, &size))
        return MCR_UNKNOWN_ATTRIBUTE;
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.argCount = 3;
    r.values[0] = attribute;
    r.values[1] = doc;
    vtmcall::CallerTexts texts;
    if (flags & MACRO_ARG_TEXT)
        buffer = texts.substitute(static_cast<char*>(buffer), static_cast<size_t>(size));
    else if (buffer && !vtmcall::callerHolds(buffer, static_cast<size_t>(size)))
        return MCR_BAD_ARGUMENT;
    r.values[2] = reinterpret_cast<LONG_PTR>(buffer);
    r.flags[2] = flags;
    r.sizes[2] = size;
    if (vtmcall::isMainProcess()) {
        LONG result = 0;
        vtmcall::serveDocInfoCommand(mainWindow, 8070, &r, &result);
        return texts.deliver(result);
    }
    return texts.deliver(SendNamedRequest(&r, 8070, "MacroExecFunction", "VTMCALL32"));
}

} // namespace

// The information of a document or of the program's image windows; a local
// attribute is answered here, the others by command 8070.
static LONG unsaidVtDocGet(LONG attribute, LONG doc, void* buffer)
try {
    return docGet(attribute, doc, buffer);
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocGet(LONG attribute, LONG doc, void* buffer)
{
    return vtmcall::sayingFailures("VtDocGet", [&] { return unsaidVtDocGet(attribute, doc, buffer); });
}

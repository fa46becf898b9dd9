// Bio-Rad PIC files (layout in biorad_internal.h): the images become one
// 8-bit or 16-bit grey sequence; the notes after the images give the pixel
// size, Z positions, dates and a description, and the colour tables after
// the notes the channels' tables.  Everything after the header is located
// and checked against the file's size before the image is made.
#include "biorad_internal.h"

#include "formats.h"

#include "vtutil/datafile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace vtfmt;

namespace biorad {

// Turns a file's fixed header into a checked description and uses it to load, preview or describe
// the images. All four entry functions go through openPic, which decodes the header here and makes
// sure the file holds every announced image, so later offsets can be computed without further
// checks. loadFile then gathers notes and colour tables, lets the frames be chosen, fills the
// image and only afterwards attaches dates, tables, calibration and Z positions. Decoding replaces
// the caller's header only on success; a failure changes nothing but the byte-order flag.
LONG decodePicHeader(const uint8_t* bytes, PicHeader& header)
{
    PicHeader h;
    // The identifier is tested before any other field is read. If it matches only with its bytes
    // swapped, the flag tells openPic to explain the byte order instead of reporting damage.
    const uint16_t id = le16(bytes + 54);
    if (id != kIdentifier) {
        header.bigEndian = swap16(id) == kIdentifier;
        return kStatusDamaged;
    }
    h.width = le16(bytes + 0);
    // Height and image count are read as signed, so a stored 32768 or more turns negative and
    // fails openPic's lower limits. The width stays unsigned and has an upper limit there.
    h.height = static_cast<int16_t>(le16(bytes + 2));
    h.images = static_cast<int16_t>(le16(bytes + 4));
    h.notes = le32(bytes + 10) != 0;
    h.bytePixels = le16(bytes + 14) != 0;
    h.tables = le16(bytes + 52) != 0;
    header = h;
    return 0;
}

// Gives the time in units of 100 ns since the start of 1601, the scale of FILETIME, or -1 when a
// part is out of range.
int64_t fileTimeOf(int year, int month, int day, int hour, int minute, int second)
{
    // Years from 1601 on keep each valid result at zero or above, which leaves -1 free to mean
    // failure. Up to the year 30000 the count stays below the limit of a signed 64-bit number.
    if (year < 1601 || year > 30000 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    // Days from the civil date (proleptic Gregorian), counted from 1601-01-01.
    const auto daysFrom = [](int64_t y, int64_t m, int64_t d) {
        // January and February count to the year before, so the year starts in March and a leap
        // day falls at its end, where it shifts no other month.
        y -= m <= 2;
        const int64_t era = y / 400;
        const int64_t yoe = y - era * 400;
        // The day within the year that starts in March. For 17 September the term is (153 x 6 + 2)
        // / 5 = 184, the days from March to August, and 184 + 17 - 1 gives 200.
        const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // 400 Gregorian years have 146097 days. The count starts at an arbitrary early date, which
        // the subtraction of 1601-01-01 removes.
        return era * 146097 + doe;
    };
    const int64_t days = daysFrom(year, month, day) - daysFrom(1601, 1, 1);
    return ((days * 24 + hour) * 60 + minute) * 60 * 10000000LL + static_cast<int64_t>(second) * 10000000LL;
}

namespace {

// The blank-separated tokens of a note's text: each token must end in a
// blank (the text after the last blank is the rest, not a token).
class Tokens {
public:
    explicit Tokens(const std::string& text)
        : m_text(text)
    {
    }
    // Two blanks in a row yield an empty token between them. When no blank is left, neither the
    // token nor the position changes, so rest() still returns the tail.
    bool next(std::string& token)
    {
        const size_t blank = m_text.find(' ', m_at);
        if (blank == std::string::npos)
            return false;
        token = m_text.substr(m_at, blank - m_at);
        m_at = blank + 1;
        return true;
    }
    std::string rest() const { return m_at < m_text.size() ? m_text.substr(m_at) : std::string(); }

private:
    // Held by reference, so the string must outlive the Tokens object; a temporary must not be
    // passed.
    const std::string& m_text;
    size_t m_at = 0;
};

// Accepts a string only when all of it is a number: "001" gives 1, while "12a" and an empty string
// are refused. from_chars does not take a leading plus sign, so that is stepped over first.
bool wholeNumber(const std::string& s, long& out)
{
    const char* first = s.data();
    const char* last = first + s.size();
    if (first < last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && end != first;
}

bool decimal(const std::string& s, double& out)
{
    const char* first = s.data();
    const char* last = first + s.size();
    if (first < last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, out);
    // from_chars also reads "inf" and "nan", which would spoil a pixel size or position, so only
    // finite values pass.
    return ec == std::errc() && end == last && end != first && std::isfinite(out);
}

// Type 1: "Merged Fri Sep 17 13:26:13 1999 " - the third token holds the
// month, then day, time and year, each ending in a blank.
int64_t noteTime(const std::string& text)
{
    static const char* const kMonths[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Tokens t(text);
    std::string tok[6];
    // Six tokens must each end in a blank, so a note whose year ends the text without one gives no
    // time.
    for (std::string& s : tok)
        if (!t.next(s))
            return -1;
    int month = 0;
    // The month name may sit anywhere within the token, and the first match ends the search. "Sep"
    // gives 9.
    for (int m = 0; m < 12 && month == 0; ++m)
        if (tok[2].find(kMonths[m]) != std::string::npos)
            month = m + 1;
    long day = 0, year = 0;
    int hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The extra %c catches text after the seconds: "13:26:13" converts three values and passes,
    // "13:26:13x" converts four and is refused.
    if (month == 0 || !wholeNumber(tok[3], day) || !wholeNumber(tok[5], year)
        || std::sscanf(tok[4].c_str(), "%d:%d:%d%c", &hour, &minute, &second, &tail) != 3)
        return -1;
    return fileTimeOf(static_cast<int>(year), month, static_cast<int>(day), hour, minute, second);
}

// Type 20: "AXIS_2 001 0.000000e+00 2.500000e-01 microns".
void noteAxis(const std::string& text, PicNotes& notes)
{
    // In the example above, the four tokens leave "microns" as the rest, which needs no closing
    // blank and may itself contain blanks.
    Tokens t(text);
    std::string name, kind, originText, stepText;
    if (!t.next(name) || !t.next(kind) || !t.next(originText) || !t.next(stepText))
        return;
    long kindValue = 0;
    // An equals sign is taken as a distance axis without a number. Otherwise the low byte alone
    // decides, so 1 and 257 pass and 2 does not.
    if (kind != "=" && (!wholeNumber(kind, kindValue) || (kindValue & 0xFF) != 1))
        return; // not a distance axis
    double origin = 0, step = 0;
    if (!decimal(originText, origin) || !decimal(stepText, step))
        return;
    std::string unit = t.rest();
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r' || unit.back() == '\n'))
        unit.pop_back();
    if (name == "AXIS_2" || name == "AXIS_3") {
        // Both axes share one unit, taken from whichever of the two notes comes first; a later
        // note changes only the sizes.
        if (!notes.haveX && !notes.haveY)
            notes.unit = unit;
        if (name == "AXIS_2") {
            notes.haveX = true;
            notes.pixelWidth = step;
        } else {
            notes.haveY = true;
            notes.pixelHeight = step;
        }
    } else if (name == "AXIS_4") {
        notes.haveZ = true;
        notes.zOrigin = origin;
        notes.zStep = step;
    }
}

} // namespace

// Takes one note and adds what it recognises to notes, leaving other types without effect. A value
// that does not parse is dropped without an error, so a strange note cannot stop a load.
void applyNote(const uint8_t* note, PicNotes& notes)
{
    const LONG image = le16(note + 8);
    const uint16_t type = le16(note + 10);
    // One byte more than the text field and zeroed, so the text is terminated even when all 80
    // bytes are used.
    char raw[81] = {};
    std::memcpy(raw, note + 16, 80);
    const std::string text(raw);
    if (type == 1) {
        // Notes number the images from 1. The first image's text becomes the description even when
        // it holds no readable time.
        if (image == 1)
            notes.description = text;
        const int64_t when = noteTime(text);
        // Stored counting from 0, to match the file indices that loadFile compares with. Image
        // number 0 names no single image and is left out.
        if (when >= 0 && image >= 1)
            notes.times.push_back({image - 1, when});
    } else if (type == 20) {
        noteAxis(text, notes);
    } else if (type == 21 && le16(note + 14) == 17) {
        short second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
        if (std::sscanf(raw, "%hd %hd %hd %hd %hd %hd", &second, &minute, &hour, &day, &month, &year) != 6)
            return;
        // The note counts years from 1900 and months from 0, so "13 26 13 17 8 99" means 13:26:13
        // on 17 September 1999.
        const int64_t when = fileTimeOf(year + 1900, month + 1, day, hour, minute, second);
        if (when >= 0) {
            notes.haveCreated = true;
            notes.created = when;
        }
    }
}

namespace {

void tellEndsEarly(HWND window, const char* path)
{
    showReadError(window, kStatusEndsEarly, path);
}

// An open file and its header with the limits a load needs: 0, or the
// status to return after the message shown when `tell`.
LONG openPic(HWND window, bool tell, const char* path, BinaryFile& file, PicHeader& h)
{
    // The result is the cancelled status because the message, if wanted, has been shown here
    // already.
    if (!file.open(path)) {
        if (tell)
            showReadError(window, kStatusCannotOpen, path);
        return kStatusCancelled;
    }
    uint8_t bytes[kHeaderBytes];
    if (!file.read(bytes, sizeof bytes) || decodePicHeader(bytes, h) != 0) {
        if (h.bigEndian) {
            if (tell)
                showText(window,
                    std::string(path)
                        + ": the file is in big-endian byte order, which PIC files "
                          "never use; it cannot be read.");
            return kStatusCancelled;
        }
        if (tell)
            showReadError(window, kStatusDamaged, path);
        return kStatusDamaged;
    }
    // These limits come before the size calculation, which would make no sense with a zero or
    // negative height or image count.
    if (h.width < 1 || h.width > 32767 || h.height < 1 || h.images < 1) {
        if (tell)
            showReadError(window, kStatusDamaged, path);
        return kStatusCancelled;
    }
    // Formed in 64 bits because long sequences pass 32 bits: 1024 rows of 2048 bytes in 3000
    // images are 6,291,456,000 bytes.
    const uint64_t imageBytes = static_cast<uint64_t>(rowBytes(h.width, h.type())) * static_cast<uint64_t>(h.height);
    // A damaged image count is stopped here, before any image is made from it.
    if (!file.holds(kHeaderBytes, imageBytes * static_cast<uint64_t>(h.images))) {
        if (tell)
            tellEndsEarly(window, path);
        return kStatusCancelled;
    }
    return 0;
}

// The notes and colour tables after the images.  false after a message
// when a table the header announces is cut short.
bool readTrailer(HWND window, const char* path, BinaryFile& file, const PicHeader& h, PicNotes& notes,
    std::vector<std::array<uint8_t, kTableBytes>>& tables)
{
    const uint64_t imageBytes = static_cast<uint64_t>(rowBytes(h.width, h.type())) * static_cast<uint64_t>(h.height);
    uint64_t at = kHeaderBytes + imageBytes * static_cast<uint64_t>(h.images);
    // A chain that runs past the end stops there: the notes read so far
    // still count.
    bool more = h.notes;
    // The chain ends at a note that announces no successor, at kMaxNotes, or where no whole note
    // is left in the file.
    for (size_t n = 0; more && n < kMaxNotes && file.holds(at, kNoteBytes); ++n) {
        uint8_t note[kNoteBytes];
        if (!file.readAt(at, note, sizeof note))
            break;
        applyNote(note, notes);
        // A nonzero value here says that another note follows. It is read after the note has been
        // applied, so the last note counts too.
        more = le32(note + 2) != 0;
        at += kNoteBytes;
    }
    // Tables that are announced but have nothing after the notes are treated as absent, and the
    // load goes on without them.
    if (!h.tables || at >= file.size())
        return true;
    // The first table is there when anything follows the notes; each
    // further one when a whole table follows the last.
    for (int t = 0; t < 3 && (t == 0 || file.holds(at, kTableBytes)); ++t) {
        std::array<uint8_t, kTableBytes> table {};
        // Only the first table can fail for being short, since the loop condition asks for a whole
        // one before each further table. A fragment after the notes ends the load; a fragment
        // after a complete table is ignored.
        if (!file.readAt(at, table.data(), table.size())) {
            tellEndsEarly(window, path);
            return false;
        }
        tables.push_back(table);
        at += kTableBytes;
    }
    return true;
}

// Seeks once and then reads row after row, as the images have no gaps between their rows. Each row
// pointer is fetched anew because the rows in memory need not be spaced as in the file.
bool readImage(BinaryFile& file, CORIMG image, int frame, uint64_t offset, LONG height, LONG row)
{
    Area area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    if (!area || !file.seek(offset))
        return false;
    for (LONG y = 0; y < height; ++y) {
        void* p = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (!p || !file.read(p, static_cast<size_t>(row)))
            return false;
    }
    return true;
}

// Splits the count into its two 32-bit halves. Callers pass only times that fileTimeOf accepted,
// so the value is not negative.
FILETIME asFileTime(int64_t t)
{
    FILETIME ft {};
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
    return ft;
}

} // namespace

LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const char* path = request->Path;
    BinaryFile file;
    PicHeader h;
    // openPic has already shown its message, so the status is passed on as it is.
    if (const LONG status = openPic(mainWindow, true, path, file, h); status != 0)
        return status;
    PicNotes notes;
    std::vector<std::array<uint8_t, kTableBytes>> tables;
    // Notes and tables are read before the target image is touched, so a file cut short here
    // leaves it as it was.
    if (!readTrailer(mainWindow, path, file, h, notes, tables))
        return kStatusCancelled;
    FrameChoice choice;
    if (!chooseFrames(*request, target, h.images, choice))
        return kStatusCancelled;

    const int type = h.type();
    MadeImage made;
    const CORIMG image
        = imageToFill(mainWindow, target, made, h.width, h.height, choice.toLoad, type, Frames::AtLeast, path);
    if (image < 0)
        return kStatusCancelled;
    Progress report(progress, path);
    report.range(choice.toLoad);

    const LONG row = rowBytes(h.width, type);
    const uint64_t imageBytes = static_cast<uint64_t>(row) * static_cast<uint64_t>(h.height);
    for (LONG i = 0; i < choice.toLoad; ++i) {
        // The offset follows from the image's index in the file, not from the loop counter, so
        // images left out by the choice are never read.
        const uint64_t offset = kHeaderBytes + imageBytes * static_cast<uint64_t>(choice.fileFrame(i));
        if (!readImage(file, image, static_cast<int>(i), offset, h.height, row)) {
            showReadError(mainWindow, kStatusReadError, path);
            return kStatusCancelled;
        }
        if (report.report(i + 1))
            return kStatusCancelled;
    }
    file.close();

    if (!notes.description.empty())
        CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>(notes.description.c_str()));
    if (notes.haveCreated) {
        FILETIME ft = asFileTime(notes.created);
        CorImgControl(image, COR_CTL_SET_DATE, 2, 0, &ft);
    }
    // A note names an image of the file; only the loaded ones take its time.
    for (const PicNotes::FrameTime& t : notes.times) {
        // Undoes the frame choice. With first 4, step 2 and five frames to load, file image 10 has
        // offset 6 and becomes frame 3, image 7 falls between two steps, and image 14 would be
        // frame 5, past the end.
        const LONG offset = t.image - choice.first;
        if (offset < 0 || offset % choice.step != 0 || offset / choice.step >= choice.toLoad)
            continue;
        FILETIME ft = asFileTime(t.fileTime);
        CorImgControl(image, COR_CTL_SET_FRAME_DATE, 2, offset / choice.step, &ft);
    }
    if (!tables.empty()) {
        // Table n serves the n-th equal share of the range (at least one
        // image each).
        const LONG share = std::max<LONG>(1, choice.range / static_cast<LONG>(tables.size()));
        for (LONG i = 0; i < choice.toLoad; ++i) {
            // With a range of 10 and three tables a share is 3, so offsets 0 to 2 use table 0 and
            // offset 9 gives 3, which has no table and is skipped. Offsets count file images, so a
            // step does not shift the shares.
            const size_t t = static_cast<size_t>((choice.fileFrame(i) - choice.first) / share);
            if (t >= tables.size())
                continue;
            setFrameText(image, static_cast<int>(i), kTagChannelName, channelName(static_cast<int>(t) + 1));
            attachFrameTable(image, static_cast<int>(i), tables[t].data());
        }
    }
    // A calibration needs both directions; a file that gives only one size is loaded without any.
    if (notes.haveX && notes.haveY) {
        if (OPXCAL cal = OpxCalCreateSpatial()) {
            char text[OPXCAL_TEXT_SIZE] = {};
            std::snprintf(text, sizeof text, "%s", baseNameOf(path, 127).c_str());
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, text);
            std::snprintf(text, sizeof text, "%s", notes.unit.c_str());
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, text);
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &notes.pixelWidth);
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &notes.pixelHeight);
            // Offered last, once the name, the unit and both pixel sizes are set.
            offerCalibration(mainWindow, image, cal);
        }
    }
    // Positions use the index in the file, so skipped images keep their distance: origin 10 and
    // step 0.5 put file image 4 at 12, whichever frame it became.
    if (notes.haveZ)
        for (LONG i = 0; i < choice.toLoad; ++i)
            setFrameDouble(image, static_cast<int>(i), kTagZ,
                notes.zOrigin + static_cast<double>(choice.fileFrame(i)) * notes.zStep);
    applyStretch(image);
    numberImage(mainWindow, image);
    return finishLoad(mainWindow, image, made, report, path, choice, h.images);
}

// Works without a window or messages and answers 1 when the record was filled, 0 for a file that
// openPic refuses.
LONG fileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
{
    BinaryFile file;
    PicHeader h;
    if (openPic(nullptr, false, path, file, h) != 0)
        return 0;
    // The value range is that of the stored sample size, 255 or 65535; no pixel is read to find
    // the real extremes.
    describeFile(
        *info, path, h.width, h.height, h.type(), h.bytePixels ? 8 : 16, 0.0, h.bytePixels ? 255.0 : 65535.0, h.images);
    return 1;
}

LONG previewFile(HWND window, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    BinaryFile file;
    PicHeader h;
    if (const LONG status = openPic(window, true, path, file, h); status != 0)
        return status;
    const LONG index = previewFrameIndex();
    // The wanted frame may lie beyond this file's last image, which ends the preview without a
    // message.
    if (index >= h.images)
        return -1;
    const LONG row = rowBytes(h.width, h.type());
    MadeImage image(CorImgCreate(h.width, h.height, h.type(), 0));
    // The cast widens the product before it is multiplied, so a late frame of a large file is
    // still found.
    const uint64_t offset = kHeaderBytes + static_cast<uint64_t>(row) * static_cast<uint64_t>(h.height) * index;
    if (!image || !readImage(file, image.get(), 0, offset, h.height, row))
        return -1;
    file.close();
    return drawPreview(dc, left, top, width, height, image.get(), stretchOn());
}

LONG isMultiFrame(LPCSTR path)
{
    BinaryFile file;
    PicHeader h;
    if (openPic(nullptr, false, path, file, h) != 0)
        return 0;
    // Stores the count for a single image too, but not for a file that failed to open. The answer
    // is 1 only from two images on.
    storeFileFrames(h.images);
    return h.images > 1 ? 1 : 0;
}

} // namespace biorad

VT_FORMAT_ENTRIES(BioRadPic, biorad)

// Opening a FITS file: the HDU scan that finds the chosen image, the header
// cards kept as text, the DATE and ORIGIN keywords, and what CFITSIO's
// statuses mean to the user.
#include "fitssource.h"

#include "readerkit.h"

#include "vtutil/timeprint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace vtfits {

namespace {

// A FITS file begins with the primary header's first card, whose keyword
// is SIMPLE.  Anything else is refused before CFITSIO sees it, so that its
// decompressing and remote drivers are never reached through an odd file.
constexpr char kSignature[] = "SIMPLE  =";
constexpr size_t kSignatureLength = sizeof kSignature - 1;
// The header text starts with room for a dozen cards and doubles as needed.
constexpr size_t kHeaderStart = 1000;
// Signed 16-bit values are looked through this many at a time.
constexpr int64_t kScanBlock = 1 << 16;

// The first `count` characters from 1-based `from` as a decimal number;
// false when one of them is not a digit.
bool digitsAt(const char* text, size_t length, size_t from, size_t count, int& out)
{
    if (from == 0 || from - 1 + count > length)
        return false;
    int value = 0;
    for (size_t i = from - 1; i < from - 1 + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

// The character at 1-based position `pos`, 0 past the end.
char charAt(const char* text, size_t length, size_t pos)
{
    return pos >= 1 && pos <= length ? text[pos - 1] : '\0';
}

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// Days from 30 December 1899 (the automation date's day 0) to the date.
int64_t serialDay(int year, int month, int day)
{
    // Days since 1 March of year 0 in the proleptic Gregorian calendar.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t fromEpoch1970 = era * 146097 + doe - 719468;
    return fromEpoch1970 + 25569;
}

// A calendar time as a file time through the utility library's automation
// dates, refused as the system's conversion refuses it (fields out of
// range, before 1601).
bool toFileTime(const SYSTEMTIME& st, FILETIME& out)
{
    if (st.wYear < 1601 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > daysInMonth(st.wYear, st.wMonth)
        || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    const int64_t day = serialDay(st.wYear, st.wMonth, st.wDay);
    const double fraction = ((st.wHour * 60.0 + st.wMinute) * 60.0 + st.wSecond + st.wMilliseconds / 1000.0) / 86400.0;
    // The automation date keeps the day's sign and adds the time of day
    // away from 0; its day 0 stands for a time alone, so that day is made
    // from the next one.
    if (day == 0) {
        FILETIME next {};
        if (!KsDateToFileTime(1.0 + fraction, &next))
            return false;
        const uint64_t ticks
            = (static_cast<uint64_t>(next.dwHighDateTime) << 32 | next.dwLowDateTime) - 864000000000ULL;
        out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
        out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        return true;
    }
    const double date = day > 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    return KsDateToFileTime(date, &out) != FALSE;
}

// The value of a DATE or ORIGIN card: from the tenth character, blanks and
// apostrophes skipped, to the next apostrophe (72 characters at most when
// there is none).
void cardValue(const char* card, char (&out)[81])
{
    out[0] = '\0';
    const size_t length = std::strlen(card);
    size_t at = 9;
    while (at < length && (card[at] == ' ' || card[at] == '\''))
        ++at;
    if (at >= length)
        return;
    const char* start = card + at;
    const char* quote = std::strchr(start, '\'');
    size_t n = quote ? static_cast<size_t>(quote - start) : std::min<size_t>(72, length - at);
    n = std::min(n, sizeof out - 1);
    std::memcpy(out, start, n);
    out[n] = '\0';
}

bool keywordIs(const char* card, const char* keyword8)
{
    return std::strncmp(card, keyword8, 8) == 0;
}

// Product of the axis lengths, 0 when one is 0 or negative; saturated far
// above any size an image could take.
int64_t axisProduct(const LONGLONG* axes, int from, int to)
{
    constexpr int64_t kSaturated = INT64_C(1) << 62;
    int64_t product = 1;
    for (int i = from; i < to; ++i) {
        if (axes[i] <= 0)
            return 0;
        int64_t next = 0;
        if (__builtin_mul_overflow(product, static_cast<int64_t>(axes[i]), &next) || next > kSaturated)
            next = kSaturated;
        product = next;
    }
    return product;
}

void resetStatus(int& status)
{
    status = 0;
}

} // namespace

FitsSource::~FitsSource()
{
    CloseFitsSource(*this);
}

void forgetMessages()
{
    fits_clear_errmsg();
}

int OpenFitsSource(const char* path, FitsSource& source)
{
    CloseFitsSource(source);
    {
        vtfmt::BinaryFile probe;
        if (!probe.open(path))
            return FILE_NOT_OPENED;
        // A short file that starts otherwise is no FITS file; one that
        // starts right ends early.
        char head[kSignatureLength] = {};
        const size_t present = static_cast<size_t>(std::min<uint64_t>(probe.size(), kSignatureLength));
        if (!probe.read(head, present))
            return READ_ERROR;
        if (std::memcmp(head, kSignature, present) != 0)
            return NO_SIMPLE;
        if (probe.size() < 2880)
            return END_OF_FILE;
        source.fileSize = probe.size();
        if (const int damaged = walkFitsHeaders(probe))
            return damaged;
    }

    int status = 0;
    if (fits_open_diskfile(&source.file, path, READONLY, &status)) {
        source.file = nullptr;
        forgetMessages();
        return status;
    }
    int start = 1;
    fits_get_hdu_num(source.file, &start);
    source.hdu = start;

    // Every image HDU until the first with pixels gives the chosen image's
    // shape; the first with pixels stays chosen.  Tile-compressed images
    // are passed over: CFITSIO's tile decompressors do not withstand forged
    // tiles.
    int counted = 0, compressed = 0;
    try {
        while (status == 0) {
            int type = ANY_HDU;
            if (fits_get_hdu_type(source.file, &type, &status))
                break;
            if (type == IMAGE_HDU && fits_is_compressed_image(source.file, &status)) {
                ++compressed;
                type = ANY_HDU;
            }
            if (status)
                break;
            if (type == IMAGE_HDU) {
                LONGLONG axes[kMaxAxes];
                std::fill(std::begin(axes), std::end(axes), 1);
                int bitpix = 0, naxis = 0;
                if (fits_get_img_paramll(source.file, kMaxAxes, &bitpix, &naxis, axes, &status))
                    break;
                const bool hasPixels = naxis != 0 && axisProduct(axes, 0, kMaxAxes) != 0;
                if (counted == 0) {
                    source.width = axes[0];
                    source.height = axes[1];
                    source.planes = axisProduct(axes, 2, kMaxAxes);
                    source.bitpix = bitpix;
                    source.bits = std::abs(bitpix);
                    source.floating = bitpix < 0;
                    source.chosenHdu = source.hdu;
                }
                if (hasPixels) {
                    ++counted;
                    if (bitpix != LONG_IMG && bitpix != DOUBLE_IMG) {
                        source.listWidth.push_back(axes[0]);
                        source.listHeight.push_back(axes[1]);
                        source.listPlanes.push_back(axisProduct(axes, 2, kMaxAxes));
                        source.listBitpix.push_back(bitpix);
                    }
                }
            }
            if (fits_movrel_hdu(source.file, 1, nullptr, &status))
                break;
            ++source.hdu;
        }
    } catch (const std::bad_alloc&) {
        CloseFitsSource(source);
        return kStatusNoMemory;
    }
    if (counted == 0) {
        CloseFitsSource(source);
        return compressed ? kStatusCompressed : kStatusNoImage;
    }
    if (counted == 1) {
        source.listWidth.clear();
        source.listHeight.clear();
        source.listPlanes.clear();
        source.listBitpix.clear();
    }

    // The chosen HDU's own BSCALE and BZERO stay in force (CFITSIO applies
    // them by default), whichever HDU it is.
    resetStatus(status);
    if (fits_movabs_hdu(source.file, source.chosenHdu, nullptr, &status)
        || fits_get_img_equivtype(source.file, &source.equivalentType, &status)) {
        CloseFitsSource(source);
        return status;
    }

    int keys = 0;
    if (fits_get_hdrspace(source.file, &keys, nullptr, &status) == 0) {
        try {
            source.header.reserve(kHeaderStart);
        } catch (const std::bad_alloc&) {
            keys = 0;
        }
        for (int n = 1; n <= keys; ++n) {
            char card[FLEN_CARD] = {};
            if (fits_read_record(source.file, n, card, &status))
                break;
            if (!card[0])
                continue;
            AppendFitsCard(source, card);
            if (keywordIs(card, "DATE    ")) {
                cardValue(card, source.dateText);
                ParseFitsDate(source.dateText, source);
            } else if (keywordIs(card, "ORIGIN  ")) {
                cardValue(card, source.originText);
            }
        }
    }
    resetStatus(status);
    fits_movabs_hdu(source.file, source.chosenHdu, nullptr, &status);
    forgetMessages();
    if (status) {
        CloseFitsSource(source);
        return status;
    }
    return 0;
}

void AppendFitsCard(FitsSource& source, const char* card)
{
    if (keywordIs(card, "SIMPLE  ") || keywordIs(card, "BITPIX  ") || keywordIs(card, "NAXIS   "))
        return;
    if (std::strncmp(card, "NAXIS", 5) == 0 && card[5] >= '1' && card[5] <= '8' && std::strncmp(card + 6, "  ", 2) == 0)
        return;
    size_t length = strnlen(card, FLEN_CARD - 1);
    while (length > 0 && card[length - 1] == ' ')
        --length;
    if (length == 0)
        return;
    try {
        if (source.header.size() + length + 3 > source.header.capacity())
            source.header.reserve(std::max(source.header.capacity() * 2, source.header.size() + length + 3));
        source.header.append(card, length);
        source.header.append("\r\n");
    } catch (const std::bad_alloc&) {
        // The card is dropped; the text so far stays.
    }
}

void ParseFitsDate(const char* text, FitsSource& source)
{
    source.date = FILETIME {};
    if (!text)
        return;
    const size_t length = strnlen(text, 80);
    SYSTEMTIME st {};
    int year = 0, month = 0, day = 0;
    if (charAt(text, length, 5) == '-' && charAt(text, length, 8) == '-') {
        // yyyy-mm-dd[Thh:mm:ss[.fff]]
        if (!digitsAt(text, length, 1, 4, year) || !digitsAt(text, length, 6, 2, month)
            || !digitsAt(text, length, 9, 2, day))
            return;
        if (charAt(text, length, 11) == 'T' && charAt(text, length, 14) == ':' && charAt(text, length, 17) == ':') {
            int hour = 0, minute = 0, second = 0;
            if (!digitsAt(text, length, 12, 2, hour) || !digitsAt(text, length, 15, 2, minute)
                || !digitsAt(text, length, 18, 2, second))
                return;
            st.wHour = static_cast<WORD>(hour);
            st.wMinute = static_cast<WORD>(minute);
            st.wSecond = static_cast<WORD>(second);
            if (charAt(text, length, 20) == '.') {
                const std::string fraction(text + 19, length - 19);
                const double ms = std::strtod(fraction.c_str(), nullptr) * 1000.0;
                st.wMilliseconds = static_cast<WORD>(std::clamp(std::floor(ms + 0.5), 0.0, 999.0));
            }
        }
    } else if (charAt(text, length, 3) == '/' && charAt(text, length, 6) == '/') {
        // dd/mm/yy of the years 1900 to 1999
        int yy = 0;
        if (!digitsAt(text, length, 1, 2, day) || !digitsAt(text, length, 4, 2, month)
            || !digitsAt(text, length, 7, 2, yy))
            return;
        year = 1900 + yy;
    } else {
        return;
    }
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    FILETIME when {};
    if (toFileTime(st, when))
        source.date = when;
}

int FitsStatusToMessageCode(int status)
{
    switch (status) {
    case TOO_MANY_FILES:
        return 1;
    case FILE_NOT_OPENED:
    case FILE_NOT_CREATED:
        return 8;
    case WRITE_ERROR:
        return 11;
    case END_OF_FILE:
    case SEEK_ERROR:
        return 12;
    case READ_ERROR:
        return 10;
    case FILE_NOT_CLOSED:
        return 9;
    case MEMORY_ALLOCATION:
        return 5;
    case kStatusCompressed:
        return 3;
    default:
        return 7;
    }
}

void CloseFitsSource(FitsSource& source)
{
    if (source.file) {
        int status = 0;
        fits_close_file(source.file, &status);
        source.file = nullptr;
    }
    forgetMessages();
    source.header.clear();
    source.header.shrink_to_fit();
    source.listWidth.clear();
    source.listHeight.clear();
    source.listPlanes.clear();
    source.listBitpix.clear();
}

PixelKind pixelKindOf(FitsSource& source, int& status)
{
    switch (source.equivalentType) {
    case BYTE_IMG:
        return {IMC_GRAY, 8, TBYTE};
    case USHORT_IMG:
        return {IMC_GRAY16, 16, TUSHORT};
    case SHORT_IMG: {
        // Signed data: unsigned 16 bits hold it when no value is negative.
        // Data the file does not hold is not looked for; reading it fails.
        if (!holdsFirstPlane(source))
            return {IMC_GRAY16, 16, TUSHORT};
        const int64_t count = source.width * source.height;
        std::vector<short> block;
        try {
            block.resize(static_cast<size_t>(std::min(count, kScanBlock)));
        } catch (const std::bad_alloc&) {
            status = MEMORY_ALLOCATION;
            return {};
        }
        short zero = 0;
        for (int64_t done = 0; done < count;) {
            const int64_t n = std::min(count - done, kScanBlock);
            int anyNull = 0;
            if (fits_read_img(source.file, TSHORT, 1 + done, n, &zero, block.data(), &anyNull, &status)) {
                forgetMessages();
                return {};
            }
            if (std::any_of(block.begin(), block.begin() + n, [](short v) { return v < 0; }))
                return {};
            done += n;
        }
        return {IMC_GRAY16, 16, TUSHORT};
    }
    default:
        return {};
    }
}

bool holdsFirstPlane(FitsSource& source)
{
    const uint64_t width = static_cast<uint64_t>(std::max<int64_t>(source.width, 0));
    const uint64_t height = static_cast<uint64_t>(std::max<int64_t>(source.height, 0));
    const uint64_t sampleBytes = static_cast<uint64_t>(source.bits / 8);
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, sampleBytes, &bytes))
        return false;
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    int status = 0;
    if (fits_get_hduaddrll(source.file, &headStart, &dataStart, &dataEnd, &status)) {
        forgetMessages();
        return false;
    }
    return dataStart >= 0 && static_cast<uint64_t>(dataStart) <= source.fileSize
        && bytes <= source.fileSize - static_cast<uint64_t>(dataStart);
}

} // namespace vtfits

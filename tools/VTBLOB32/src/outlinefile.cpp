// Outline files (*.out): the counted objects of an image kept as closed
// polygons, one block of objects a range, and loaded again as new object
// sets.
//
// Binary form: u16 0, "VtWin Blob Outline " CR LF, "v30" CR LF, then per
// range an i16 object count and per object an i16 point count followed by
// that many (u16 x, u16 y) pairs, the last repeating the first.  Files of
// the oldest version hold one block and no header.  Any other name than
// ".out" gets the text form, which is written for export and never read.
//
// The decoder at the top needs nothing of the tool; the fuzz target builds
// it alone (VTBLOB32_OUTLINE_DECODER_ONLY).  A file is decoded and checked
// whole before the first set is made, so a damaged file loads nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace blob::outlinefile {

// Writes counted objects as closed polygons or as runs of columns per row, and turns such files
// back into object sets. When reading, decode and decodeScanList first turn raw bytes into plain
// vectors; blockToSet then feeds polygons to a new set, while ReadScanListFile paints the runs
// into a gray mask and has it counted. ReadOutlineFile and WriteOutlineFile hand names ending in
// .scl to the scan list pair. The readers clear the caller's slots first and return the number of
// ranges read or a negative code. When writing, the whole content is built in a string before the
// file is touched.
struct Point16 {
    uint16_t x, y;
};
using Polygon = std::vector<Point16>; // as stored: the closing point included
using Block = std::vector<Polygon>;

enum class Form {
    Binary,     // a header of a version this reader knows
    Headerless, // the oldest version: one block from the first byte
    Newer,      // a version above kVersion
    Text,       // the text form
    Damaged,    // cut short, or counts beyond the bytes that remain
};

// Blocks are filled for Binary and Headerless; decode clears them for Damaged and returns before
// reading them for Newer and Text. The version stays 0 when the signature stands at the very first
// byte.
struct Decoded {
    Form form = Form::Damaged;
    int version = 0;
    std::vector<Block> blocks;
};

constexpr char kSignature[] = "VtWin Blob Outline ";
constexpr size_t kSignatureLength = sizeof kSignature - 1; // 19
constexpr int kVersion = 30;
constexpr int kHeaderlessVersion = 10;
constexpr int kMaxPoints = 32000; // the outline calls' capacity
constexpr char kTextBlock[] = "# Objects:";

namespace {

// Folds the case of ASCII letters by hand, so the locale plays no part. It neither stops at a NUL
// nor checks bounds: the caller must make sure that length bytes can be read on both sides.
bool sameText(const uint8_t* data, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        char a = static_cast<char>(data[i]);
        char b = text[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The low byte comes first. Narrowing through uint16_t makes FF FF read as -1 and 00 80 as -32768,
// which lets callers test counts for being negative.
int16_t i16At(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// The unsigned counterpart for coordinates and header fields, where 00 80 is 32768.
uint16_t u16At(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

// Decodes at most `maxBlocks` blocks.  Point counts outside 1..31999 add no
// object and are followed by no pairs, as the writer never makes them.
Decoded decode(const uint8_t* data, size_t size, int maxBlocks)
{
    Decoded d;
    // A null pointer is treated as an empty file, which comes out as Headerless with no blocks.
    if (!data)
        size = 0;
    // The text form as this tool writes it begins with the signature.
    if (size >= kSignatureLength && sameText(data, kSignature, kSignatureLength)) {
        d.form = Form::Text;
        return d;
    }
    // The line end is one byte when the 23 bytes after the first two hold no
    // line feed.
    size_t lineEnd = 1;
    // Looks at bytes 2 to 24, or fewer in a shorter file. In a file from encodeOutlines the first
    // CR LF sits at 21 and 22, so lineEnd becomes 2.
    for (size_t i = 2; i < size && i < 2 + kSignatureLength + 4; ++i)
        if (data[i] == '\n')
            lineEnd = 2;
    size_t at = 0;
    // Headerless is assumed until a signature is found behind the first two bytes. Without one, at
    // stays 0 and those two bytes are the object count.
    d.version = kHeaderlessVersion;
    d.form = Form::Headerless;
    if (size >= 2 + kSignatureLength && sameText(data + 2, kSignature, kSignatureLength)) {
        // With two-byte line ends the version letter is at 2 + 19 + 2 = 23 and the first block at
        // 23 + 3 + 2 = 28; with one-byte ends they are at 22 and 26.
        const size_t versionAt = 2 + kSignatureLength + lineEnd;
        // The size is tested before the letter is read. The test also covers both digits and the
        // closing line end, so at cannot pass size and the subtractions below cannot wrap.
        if (size < versionAt + 3 + lineEnd || (data[versionAt] != 'v' && data[versionAt] != 'V')) {
            d.form = Form::Damaged;
            return d;
        }
        int version = 0;
        // Takes at most two digits and stops at the first other character: "v30" gives 30, "v5"
        // gives 5 and a letter without digits gives 0.
        for (size_t i = versionAt + 1; i < versionAt + 3 && data[i] >= '0' && data[i] <= '9'; ++i)
            version = version * 10 + (data[i] - '0');
        d.version = version;
        if (version > kVersion) {
            d.form = Form::Newer;
            return d;
        }
        d.form = Form::Binary;
        at = versionAt + 3 + lineEnd;
    }
    // The text marker is looked for where the first block would begin, behind a header or at byte
    // 0.
    if (size - at >= sizeof kTextBlock - 1 && sameText(data + at, kTextBlock, sizeof kTextBlock - 1)) {
        d.form = Form::Text;
        return d;
    }
    // Kept so that the loops can tell a change to Damaged from the starting form, which may be
    // Binary or Headerless.
    const Form form = d.form;
    // Versions up to 10 give one block whatever maxBlocks says; ReadOutlineFile checks its slot
    // count again before storing.
    const int blocks = d.version <= kHeaderlessVersion ? 1 : maxBlocks;
    while (static_cast<int>(d.blocks.size()) < blocks && at < size) {
        if (size - at < 2) {
            d.form = Form::Damaged;
            break;
        }
        const int objects = i16At(data + at);
        at += 2;
        // A count of zero or less ends the reading without marking damage, and the blocks before
        // it are kept.
        if (objects <= 0)
            break;
        // Every object takes at least its two-byte point count.
        if (static_cast<size_t>(objects) > (size - at) / 2) {
            d.form = Form::Damaged;
            break;
        }
        Block block;
        block.reserve(static_cast<size_t>(objects));
        for (int o = 0; o < objects && d.form == form; ++o) {
            if (size - at < 2) {
                d.form = Form::Damaged;
                break;
            }
            const int points = i16At(data + at);
            at += 2;
            if (points < 1 || points >= kMaxPoints) {
                // The empty polygon keeps its place in the block: blockToSet adds nothing for it
                // but still counts it for progress and batches.
                block.emplace_back(); // read as no object
                continue;
            }
            // A point takes four bytes, so with 10 bytes left 2 points pass and 3 are damage.
            // Dividing the remainder avoids a product that could overflow.
            if (static_cast<size_t>(points) > (size - at) / 4) {
                d.form = Form::Damaged;
                break;
            }
            Polygon polygon(static_cast<size_t>(points));
            for (Point16& p : polygon) {
                p.x = u16At(data + at);
                p.y = u16At(data + at + 2);
                at += 4;
            }
            block.push_back(std::move(polygon));
        }
        // The block cut short is dropped here instead of being pushed.
        if (d.form != form)
            break;
        d.blocks.push_back(std::move(block));
    }
    // Blocks that were read whole before the damage are given up too, so callers get all or
    // nothing.
    if (d.form == Form::Damaged)
        d.blocks.clear();
    return d;
}

// Scan lists (*.scl): "VtWin Scanlist", u16 version 2, the image rectangle
// (four i16, inclusive), u16 connectivity (1 = 8-connected), u16 range
// count; per range one u16 run count a row, then the runs (i16 first, i16
// last column) row by row.
struct ScanRun {
    int16_t from, to;
};
enum class ScanStatus {
    Good,
    NotScanList, // another signature
    Bad,         // a newer version, or counts beyond the bytes that remain
};
// The status starts as Bad, so a plain early return in decodeScanList reports damage. The ranges
// may then hold what was read up to that point; look at the status first.
struct ScanList {
    ScanStatus status = ScanStatus::Bad;
    int left = 0, top = 0, right = 0, bottom = 0;
    int connect8 = 0;
    // Per range read, per row, its runs.
    std::vector<std::vector<std::vector<ScanRun>>> ranges;
    // Both edges belong to the rectangle: top 0 and bottom 479 make 480 rows.
    int rows() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
};

constexpr char kScanSignature[] = "VtWin Scanlist";
constexpr size_t kScanSignatureLength = sizeof kScanSignature - 1; // 14
constexpr int kScanVersion = 2;
// 14 + 2 + 8 + 2 + 2 = 28 bytes; the run counts of the first range begin right behind them.
constexpr size_t kScanHeaderBytes = kScanSignatureLength + 2 + 8 + 2 + 2;

ScanList decodeScanList(const uint8_t* data, size_t size, int maxRanges)
{
    ScanList list;
    if (!data || size < kScanSignatureLength || !sameText(data, kScanSignature, kScanSignatureLength)) {
        list.status = ScanStatus::NotScanList;
        return list;
    }
    // The version is read only once the size is known to cover the whole header.
    if (size < kScanHeaderBytes || u16At(data + kScanSignatureLength) > kScanVersion)
        return list;
    const uint8_t* h = data + kScanSignatureLength + 2;
    list.left = i16At(h);
    list.top = i16At(h + 2);
    list.right = i16At(h + 4);
    list.bottom = i16At(h + 6);
    list.connect8 = u16At(h + 8) != 0 ? 1 : 0;
    // Ranges beyond maxRanges are left unread without an error, so a caller with one slot gets the
    // first range.
    const int ranges = std::max(0, std::min<int>(u16At(h + 10), maxRanges));
    const int rows = list.rows();
    // Edges in the wrong order give a value below 1. Past this test rows lies between 1 and 65536,
    // so the casts to size_t keep its value.
    if (rows < 1 || list.width() < 1)
        return list;
    size_t at = kScanHeaderBytes;
    for (int r = 0; r < ranges; ++r) {
        // From the header test on, at is raised only by amounts just checked against the
        // remainder, which keeps size - at from wrapping.
        if ((size - at) / 2 < static_cast<size_t>(rows))
            return list;
        const uint8_t* counts = data + at;
        size_t total = 0;
        // The counts are summed before a run is read, so one test covers all runs of the range.
        // The highest sum, 65536 * 32767 = 2147418112, still fits a 32-bit size_t.
        for (int y = 0; y < rows; ++y) {
            const int n = i16At(counts + 2 * static_cast<size_t>(y));
            if (n < 0)
                return list;
            total += static_cast<size_t>(n);
        }
        at += 2 * static_cast<size_t>(rows);
        if ((size - at) / 4 < total)
            return list;
        // A range without runs becomes an empty vector but is still pushed, so later ranges keep
        // their index and with it their slot.
        std::vector<std::vector<ScanRun>> range(total ? static_cast<size_t>(rows) : 0);
        for (int y = 0; total && y < rows; ++y) {
            const int n = i16At(counts + 2 * static_cast<size_t>(y));
            range[static_cast<size_t>(y)].reserve(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k, at += 4)
                range[static_cast<size_t>(y)].push_back(ScanRun {i16At(data + at), i16At(data + at + 2)});
        }
        list.ranges.push_back(std::move(range));
    }
    list.status = ScanStatus::Good;
    return list;
}

} // namespace blob::outlinefile

#ifndef VTBLOB32_OUTLINE_DECODER_ONLY

#include "blob.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace blob {

namespace {

const VtStringEntry kOutlineStrings[] = {
    {20010, "新ﾊﾞｰｼﾞｮﾝのｱｳﾄﾗｲﾝﾌｧｲﾙは読めません"},
    {20011, "ASCII形式のｱｳﾄﾗｲﾝﾌｧｲﾙはﾛｰﾄﾞ不可です"},
    {20013, "ｱｳﾄﾗｲﾝ読み込み中"},
    {20026, "ｱｳﾄﾗｲﾝﾌｧｲﾙが壊れています"},
    {20503, "アウトラインファイルを読めません: "},
};

const StringTable g_outlineStrings(kOutlineStrings);

using namespace outlinefile;

constexpr LONG kNothingToWrite = -985;
// loadSitesFile in popdens.cpp tests for this value as a bare -992, so the two must change
// together.
constexpr LONG kCannotOpen = -992;
constexpr LONG kNoMemory = -999;
constexpr LONG kDamaged = -981;
// An object is written when bits 8 to 15 of its flags are all zero.
constexpr LONG kInRangeMask = 0xFF00;
constexpr int kMaxStoredObjects = 32767; // an i16 count
constexpr int kProgressObjects = 100;
constexpr int kMergeEvery = 100;
// Larger files are taken for damaged ones rather than read into memory.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

// The name must be longer than the suffix, so "A.OUT" matches ".out" but a file called just ".out"
// does not.
bool endsWith(const std::string& name, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return name.size() > n && sameText(reinterpret_cast<const uint8_t*>(name.data()) + name.size() - n, suffix, n);
}

void putU16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Fills in a count whose two bytes were already appended as a placeholder; it does not lengthen
// the string.
void putU16At(std::string& out, size_t at, unsigned value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void appendf(std::string& out, const char* format, int a, int b = 0)
{
    char line[64];
    const int n = std::snprintf(line, sizeof line, format, a, b);
    // snprintf returns the length it would have needed, so the copy is capped at 63 characters to
    // stay inside line.
    if (n > 0)
        out.append(line, static_cast<size_t>(std::min<int>(n, sizeof line - 1)));
}

// The whole content of the outline file of the record's in-range objects.
std::string encodeOutlines(const CountState& record, bool binary)
{
    std::string out;
    if (binary)
        putU16(out, 0);
    out += kSignature;
    out += "\r\n";
    out += "v30\r\n";
    LONG first = 0;
    for (int r = 0; r < kRanges && !first; ++r)
        if (validSet(record.sets[r]))
            first = record.sets[r];
    // Ellipses or outlines is settled once for all ranges, from the first valid set.
    // WriteOutlineFile calls this only after finding objects in range, so such a set exists.
    const bool ellipses = record.outlineMode == 4 && OpxBlbSetStat(first, 10, 0, nullptr) == 0;
    std::vector<POINT> points(kMaxPoints);
    for (int r = 0; r < kRanges; ++r) {
        const LONG set = record.sets[r];
        if (!validSet(set))
            continue;
        // How many objects are stored is known only after the filtering below, so the place of the
        // count is remembered and filled in after the loop.
        const size_t countAt = out.size();
        if (binary)
            putU16(out, 0);
        else
            out += "# Objects: 12345\r\n";
        int stored = 0;
        const LONG objects = OpxBlbObjectCount(set);
        for (LONG o = 0; o < objects && stored < kMaxStoredObjects; ++o) {
            LONG flags = 0;
            OpxBlbObjectAttr(set, 7, o, 0, &flags);
            if ((flags & kInRangeMask) != 0)
                continue;
            LONG n = ellipses ? OpxBlbGetEllipse(set, o, points.data(), kMaxPoints)
                              : OpxBlbGetOutlineEx(set, o, points.data(), kMaxPoints);
            // With its closing point the polygon must stay below the
            // reader's limit.
            n = std::min<LONG>(n, kMaxPoints - 2);
            // Negative results store nothing either. The largest object keeps 31998 points, which
            // with the closing one makes 31999, the highest count decode accepts.
            if (n < 1)
                continue;
            const int count = static_cast<int>(n) + 1;
            if (binary)
                putU16(out, static_cast<unsigned>(count));
            else
                appendf(out, "# Points: %d\r\n", count);
            for (int i = 0; i < count; ++i) {
                // The last index falls back to 0 to close the polygon: a triangle with n = 3 is
                // written as points 0, 1, 2, 0.
                const POINT& p = points[static_cast<size_t>(i < n ? i : 0)];
                if (binary) {
                    putU16(out, static_cast<unsigned>(p.x) & 0xFFFF);
                    putU16(out, static_cast<unsigned>(p.y) & 0xFFFF);
                } else {
                    appendf(out, "%4d\t%4d\r\n", static_cast<int>(p.x & 0xFFFF), static_cast<int>(p.y & 0xFFFF));
                }
            }
            ++stored;
        }
        if (binary) {
            putU16At(out, countAt, static_cast<unsigned>(stored));
        } else {
            char line[32];
            // This line must be exactly as long as the placeholder, 18 characters, or the
            // replacement would eat into the objects behind it. Five digits are enough for 32767.
            std::snprintf(line, sizeof line, "# Objects: %5d\r\n", stored);
            out.replace(countAt, std::strlen(line), line);
        }
    }
    return out;
}

// Copies the text into bytes, so the content is briefly held twice. It can throw bad_alloc, and
// both callers run it inside a try block.
bool readWhole(const char* file, std::vector<uint8_t>& bytes)
{
    std::string text;
    if (vtbase::readRegularFile(file, text, kMaxFileBytes) != 0)
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

// Merges the working set into the result (the first becomes the result).
void mergeInto(LONG& result, LONG working)
{
    // The working set is used up either way: it becomes the result or is freed after the merge.
    // The caller must not use its handle again.
    if (!validSet(result)) {
        result = working;
        return;
    }
    OpxBlbMergeSets(result, working);
    OpxBlbFreeSet(working);
}

// One decoded block as a new set: 0 when no set could be made.
LONG blockToSet(const Block& block, const OPXBLB_PROGRESS* progress, bool& outOfMemory)
{
    const OpxBlbProgressFn callback = progress ? progress->callback : nullptr;
    // Blocks under 100 objects get a wait cursor instead of progress calls.
    const bool reporting = callback && block.size() >= static_cast<size_t>(kProgressObjects);
    LONG working = OpxBlbCreateSet();
    if (!validSet(working)) {
        outOfMemory = true;
        return 0;
    }
    LONG result = 0;
    std::unique_ptr<WaitCursor> wait;
    if (reporting) {
        // The callback gets code 0 with the text, 2 with the total, 4 with the index of an object
        // and 1 at the end. A stop or a failed set leaves the loop by break and so reaches code 1
        // as well.
        callback(0, 0, 0, reinterpret_cast<intptr_t>(progress->text));
        callback(2, 0, static_cast<intptr_t>(block.size()), 0);
    } else {
        wait = std::make_unique<WaitCursor>();
    }
    std::vector<POINT> points;
    int counter = 0;
    for (size_t i = 0; i < block.size(); ++i) {
        const Polygon& polygon = block[i];
        if (!polygon.empty()) {
            points.resize(polygon.size());
            for (size_t k = 0; k < polygon.size(); ++k)
                points[k] = POINT {polygon[k].x, polygon[k].y};
            OpxBlbAddPolygon(working, points.data(), static_cast<LONG>(points.size()));
        }
        // Polygons gather in a small set that is merged in batches. The counter is tested before
        // it is raised, so the first merge comes at i = 101 with 102 entries and later ones after
        // 101.
        if (counter > kMergeEvery) {
            mergeInto(result, working);
            working = OpxBlbCreateSet();
            counter = 0;
            // What was merged before stays in the result and is returned together with the
            // outOfMemory flag.
            if (!validSet(working)) {
                outOfMemory = true;
                break;
            }
        }
        ++counter;
        // An answer of 1 ends this block only: what was added is still merged and returned, and
        // ReadOutlineFile goes on with the next block.
        if (reporting && callback(4, static_cast<intptr_t>(i), 0, 0) == 1)
            break;
    }
    if (validSet(working))
        mergeInto(result, working);
    if (reporting)
        callback(1, 0, 0, 0);
    return result;
}

} // namespace

// ---- Scan lists ----------------------------------------------------------------

namespace {

// The runs of one range, gathered per row (the file keeps them by row).
struct ScanRecord {
    std::vector<std::vector<std::pair<int16_t, int16_t>>>* rows;
    LONG top;
    LONG lastRow;
};

int scanBlobLine(LONG xStart, LONG xEnd, LONG row, void* user)
{
    ScanRecord& r = *static_cast<ScanRecord*>(user);
    // Rows are stored relative to the top of the image; a run outside the rectangle is passed over
    // with the same return value.
    const LONG index = row - r.top;
    if (index < 0 || index > r.lastRow)
        return 1;
    (*r.rows)[static_cast<size_t>(index)].emplace_back(static_cast<int16_t>(xStart), static_cast<int16_t>(xEnd));
    return 1;
}

// Empties the caller's slots before a file is read into them; false where
// there are none to fill.
bool clearSlots(LONG* slots, int slotCount)
{
    if (!slots || slotCount <= 0)
        return false;
    // The old values are overwritten, not freed, so a caller must not pass slots that still own
    // sets.
    std::fill(slots, slots + slotCount, 0);
    return true;
}

} // namespace

int WriteScanListFile(CORIMG image, const char* file, const CountState& record)
{
    if (image < 0 || !file || !*file)
        return image < 0 ? kNothingToWrite : kCannotOpen;
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0 || rect.bottom < rect.top || rect.right < rect.left)
        return kNothingToWrite;
    const LONG rows = rect.bottom - rect.top + 1;
    const int ranges = std::clamp<int>(record.rangeCount, 0, kRanges);
    std::string out;
    try {
        std::vector<std::vector<std::pair<int16_t, int16_t>>> runs(static_cast<size_t>(rows));
        out.append(kScanSignature, kScanSignatureLength);
        putU16(out, kScanVersion);
        // The low 16 bits are enough for negative edges: -5 is stored as FFFB and i16At reads it
        // back as -5.
        for (LONG v : {rect.left, rect.top, rect.right, rect.bottom})
            putU16(out, static_cast<unsigned>(v) & 0xFFFF);
        putU16(out, record.connect8 ? 1 : 0);
        putU16(out, static_cast<unsigned>(ranges));
        for (int r = 0; r < ranges; ++r) {
            for (auto& row : runs)
                row.clear();
            // A range without a valid set still writes a zero count for each row, so the ranges
            // behind it keep their position in the file.
            if (validSet(record.sets[r])) {
                ScanRecord user {&runs, rect.top, rows - 1};
                OpxBlbScanRuns(record.sets[r], &scanBlobLine, &rect, 0x4000, 0, &user);
            }
            // All row counts precede the runs, the order in which decodeScanList sums and checks
            // them.
            for (const auto& row : runs)
                putU16(out, static_cast<unsigned>(row.size()) & 0xFFFF);
            for (const auto& row : runs)
                for (const auto& run : row) {
                    putU16(out, static_cast<uint16_t>(run.first));
                    putU16(out, static_cast<uint16_t>(run.second));
                }
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return vtbase::writeFileSafely(file, out) == 0 ? 0 : kCannotOpen;
}

int ReadScanListFile(const char* file, CountState* record, LONG* slots, int slotCount)
{
    if (!clearSlots(slots, slotCount))
        return 0;
    std::vector<uint8_t> bytes;
    ScanList list;
    try {
        if (!file || !*file || !readWhole(file, bytes))
            return kCannotOpen;
        // Passing slotCount as the limit is what keeps slots[r] within bounds below.
        list = decodeScanList(bytes.data(), bytes.size(), slotCount);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (list.status == ScanStatus::NotScanList)
        return kDamaged;
    if (list.status != ScanStatus::Good)
        return kNothingToWrite;
    const int rows = list.rows();
    const int width = list.width();
    // One mask of the rectangle's size serves all ranges in turn.
    const CORIMG mask = CorImgCreate(width, rows, IMC_GRAY, 0);
    if (mask < 0)
        return kNoMemory;
    CORAREA area = CorImgOpenArea(mask, COR_ACCESS_READWRITE, nullptr);
    if (!area) {
        CorImgFree(mask);
        return -998;
    }
    const int ranges = static_cast<int>(list.ranges.size());
    // Ranges without runs are counted too, so a positive result can come with slots that are 0.
    int result = ranges;
    for (int r = 0; r < ranges; ++r) {
        const auto& range = list.ranges[static_cast<size_t>(r)];
        bool any = false;
        for (int y = 0; y < rows && !range.empty(); ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            if (!row)
                continue;
            // The runs of the previous range are still in the mask and would be counted again
            // without this.
            std::memset(row, 0, static_cast<size_t>(width));
            for (const ScanRun& run : range[static_cast<size_t>(y)]) {
                // With a width of 640, a run from 600 to 700 is painted to 639, while one from 650
                // to 700 ends up with from above to and paints nothing.
                const int from = std::max(0, static_cast<int>(run.from));
                const int to = std::min(width - 1, static_cast<int>(run.to));
                if (from <= to) {
                    std::memset(row + from, 255, static_cast<size_t>(to - from + 1));
                    any = true;
                }
            }
        }
        if (!any)
            continue;
        const LONG set = OpxBlbCreateSet();
        if (!validSet(set)) {
            result = kNoMemory;
            break;
        }
        // The connectivity of the file must be in the set before the count, which builds the
        // objects.
        OpxBlbParam(set, 21, list.connect8, 0, nullptr);
        OpxBlbCount(area, set, 0);
        slots[r] = set;
    }
    CorImgCloseArea(area);
    CorImgFree(mask);
    // A failure part of the way frees the sets already made, leaves the slots 0 and does not touch
    // the record's connectivity.
    if (result < 0) {
        for (int i = 0; i < slotCount; ++i)
            if (validSet(slots[i])) {
                OpxBlbFreeSet(slots[i]);
                slots[i] = 0;
            }
        return result;
    }
    (record ? *record : defaults()).connect8 = list.connect8;
    return result;
}

int WriteOutlineFile(const char* file, const CountState& record)
{
    if (!file || !*file)
        return kCannotOpen;
    LONG inRange = 0;
    // Negative results are raised to 0 so that an error in one range cannot cancel the objects of
    // another.
    for (int r = 0; r < kRanges; ++r)
        if (validSet(record.sets[r]))
            inRange += std::max<LONG>(0, OpxBlbObjectAttr(record.sets[r], 30, 0, kInRangeMask, nullptr));
    if (inRange == 0)
        return kNothingToWrite;
    const std::string name = file;
    if (name.size() >= 5 && endsWith(name, ".scl"))
        return WriteScanListFile(activeImage(), file, record);
    std::string content;
    try {
        content = encodeOutlines(record, name.size() > 4 && endsWith(name, ".out"));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return vtbase::writeFileSafely(name, content) == 0 ? 0 : kCannotOpen;
}

int ReadOutlineFile(const char* file, CountState* record, LONG* slots, int slotCount, const OPXBLB_PROGRESS* progress)
{
    if (!clearSlots(slots, slotCount))
        return 0;
    // A null name becomes an empty string, which is answered with kCannotOpen below.
    const std::string name = file ? file : "";
    if (name.size() >= 5 && endsWith(name, ".scl"))
        return ReadScanListFile(file, record, slots, slotCount);
    std::vector<uint8_t> bytes;
    Decoded d;
    try {
        // No message is shown for this code; LoadOutlineObjects and loadSitesFile each add their
        // own with the file name.
        if (name.empty() || !readWhole(file, bytes))
            return kCannotOpen;
        d = decode(bytes.data(), bytes.size(), slotCount);
    } catch (const std::bad_alloc&) {
        messageBox(tool().app, 20184, MB_OK | MB_ICONEXCLAMATION);
        return kNoMemory;
    }
    switch (d.form) {
    case Form::Newer:
        messageBox(tool().app, 20010, MB_OK | MB_ICONEXCLAMATION);
        return kDamaged;
    case Form::Text:
        messageBox(tool().app, 20011, MB_OK | MB_ICONEXCLAMATION);
        return kDamaged;
    case Form::Damaged:
        messageBox(tool().app, 20026, MB_OK | MB_ICONEXCLAMATION);
        return kDamaged;
    default:
        break;
    }
    int read = 0;
    for (const Block& block : d.blocks) {
        if (read >= slotCount)
            break;
        bool outOfMemory = false;
        const LONG set = blockToSet(block, progress, outOfMemory);
        if (outOfMemory)
            messageBox(tool().app, 20184, MB_OK | MB_ICONEXCLAMATION);
        if (!validSet(set))
            break;
        // Slots are filled from 0 without gaps. A set cut short by lack of memory is kept and
        // counted, and then the loop ends.
        slots[read++] = set;
        if (outOfMemory)
            break;
    }
    return read;
}

int LoadOutlineObjects(const char* file)
{
    const CORIMG image = activeImage();
    if (image < 0)
        return -6;
    CountState* record = recordOf(image);
    // The named string keeps the characters alive while the progress block may point at them.
    const std::string progressText = text(20013);
    const OPXBLB_PROGRESS progress = progressBlock(progressText.c_str());
    LONG sets[kRanges] = {};
    const int read = ReadOutlineFile(file, record, sets, kRanges, &progress);
    if (read == kCannotOpen)
        messageBox(tool().app, text(20503) + (file ? file : ""), MB_OK | MB_ICONEXCLAMATION);
    // With nothing read, InstallObjectSets is not reached and the present objects stay.
    if (read <= 0)
        return read;
    InstallObjectSets(record, 0, read, record ? record->overwrite : 1, image, sets);
    return read;
}

} // namespace blob

#endif // VTBLOB32_OUTLINE_DECODER_ONLY

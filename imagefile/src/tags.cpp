// Private tags of the TIFF-family files this library writes: what a plain
// TIFF cannot hold (display and intensity ranges, pseudo-colour tables, the
// spatial calibration, per-page frame properties), read back on loading,
// and the announcements (tool event 2018, kinds 2 and 3) during which tools
// write and read tags of their own.
//
// A tag is written in two steps through the file-format library: control
// 0x4001 declares {tag, field type, count}, and only when that succeeds
// control 0x4002 writes the data.  A tag that cannot be written never fails
// a save; a tag whose type or count is not the expected one is ignored on
// reading.
#include "docio_internal.h"
#include "vtbase/bytes.h"

#include "opxcal.h"
#include "vtproto/appmsg.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace stdfile {

// The count is in units of the field type, not bytes, and data must hold that many values. The
// data call takes the tag as a signed SHORT, so 40001 is passed as -25535. The result is false
// when either step fails, and the callers in this file go on regardless.
bool writeTag(CorFflFile& file, WORD tag, WORD type, DWORD count, const void* data)
{
    CorFflTagDescriptor d {tag, type, count, 0};
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, tag, 0, &d) != 0)
        return false;
    return CorFflControl(
               &file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), static_cast<LONG>(count), const_cast<void*>(data))
        == 0;
}

namespace {

// TIFF field types.
constexpr WORD kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kDouble = 12;

// Older files kept the display record under this number, so tagsAfterFileRead may look here for
// it; readCalibrationTag tells the two apart by count, mark and version.
constexpr WORD kTagCalibration = 40001;
constexpr WORD kTagDisplayRange = 40002;
// Two doubles written as eight 16-bit values; the reader asks for 16 bytes and does not look at
// the type.
constexpr WORD kTagIntensityRange = 40003;
// The image's table is stored as RGB triples here, while the per-frame table in the next tag is
// stored as three planes of 256. The two layouts must not be exchanged.
constexpr WORD kTagPseudoColour = 40010;
constexpr WORD kTagFramePseudoColour = 40011;
constexpr WORD kTagImageBlock550 = 40103;
constexpr WORD kTagFrameBlock549 = 40104;
constexpr WORD kTagFrameRate = 40105;
constexpr WORD kTagSoftware = 50288;
constexpr WORD kTagStageXY = 50289;
constexpr WORD kTagStageZ = 50290;
constexpr WORD kTagCalibrationScale = 50291;
constexpr WORD kTagFrameValues = 50292;
constexpr WORD kTagFrameText = 50293;
constexpr WORD kTagFrameValue864 = 50294;
// Written as two 32-bit values; on reading, one double is accepted too, as both forms have 8
// bytes.
constexpr WORD kTagFrameTime = 50295;
constexpr WORD kTagFrameProperties = 50296;

// The last field, the angle, begins at 299 and takes 8 bytes, which gives 307.
constexpr size_t kCalibrationRecordSize = 307;
// With its terminating NUL the mark takes 10 bytes, which puts the version byte at offset 10. The
// copy and the comparison use sizeof and so include the NUL.
constexpr char kCalibrationMark[] = "VTWINSCAL";
// The last slot's value begins at 968 and has 1536 bytes, which gives 2504.
constexpr size_t kFramePropertyRecordSize = 2504;
// Larger tag data is not ours: refused before anything is allocated.
constexpr LONG kMaxTagBytes = 16 << 20;

// The tag's data when its type is `type` and its count `count` (0: any).
bool readTag(CorFflFile& file, WORD tag, WORD type, DWORD count, std::vector<uint8_t>& out)
{
    // The type and count are checked first, then the size, and only then is the buffer allocated.
    // After a false result the contents of out must not be used: it may still hold an earlier tag
    // or a partly filled buffer.
    CorFflTagDescriptor d {};
    if (CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, tag, 0, &d) != 0 || d.type != type
        || (count && d.count != count))
        return false;
    LONG bytes = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_SIZE, tag, 0, &bytes) != 0 || bytes <= 0 || bytes > kMaxTagBytes)
        return false;
    out.assign(static_cast<size_t>(bytes), 0);
    return CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), bytes, out.data()) == 0;
}

// The tag's data when it holds exactly `bytes` bytes, whatever its type.
bool readTagBytes(CorFflFile& file, WORD tag, LONG bytes, std::vector<uint8_t>& out)
{
    // A different size returns before out is touched. tagsAfterFileRead relies on this when it
    // judges by the size of the display buffer whether a record was found.
    LONG size = 0;
    if (CorFflControl(&file, CORFFL_CTL_TAG_SIZE, tag, 0, &size) != 0 || size != bytes)
        return false;
    out.assign(static_cast<size_t>(bytes), 0);
    return CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), bytes, out.data()) == 0;
}

// A frame's data block sized by the library's own answer; a missing block and an empty one both
// give false.
bool frameBlock(CORIMG image, int frame, LONG tag, std::vector<uint8_t>& out)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size <= 0)
        return false;
    out.assign(static_cast<size_t>(size), 0);
    return CorImgGetFrameData(image, tag, frame, out.data()) == 0;
}

// Takes the first 8 bytes of the block and accepts a longer one. On failure value keeps what the
// caller put there, which tagsAfterPage uses for its -1 defaults.
bool frameDouble(CORIMG image, int frame, LONG tag, double& value)
{
    std::vector<uint8_t> block;
    if (!frameBlock(image, frame, tag, block) || block.size() < sizeof(double))
        return false;
    std::memcpy(&value, block.data(), sizeof value);
    return true;
}

// The counterpart of frameBlock for data that belongs to the whole image.
bool imageBlock(CORIMG image, LONG tag, std::vector<uint8_t>& out)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) != 0 || size <= 0)
        return false;
    out.assign(static_cast<size_t>(size), 0);
    return CorImgGetData(image, tag, out.data()) == 0;
}

// ---- the frame property record of tag 50296 (2504 bytes, little-endian;
// each value is preceded by a u32 presence flag):
//   0 u32 version 1
//   4/8 -862 (8)     16/20 -894 (4)     24/28 -875 text (260)
//   288/292 -854 (8) 300/304 -853 (8)  312/316 -851 (8)  324/328 -852 (8)
//   336/340 -850 (24) 364/368 -848 (16) 384/388 -849 (16)
//   404/408 -844 text (256)  664/668 -843 text (32)  700/704 -842 text (128)
//   832/836 -841 text (128)  964/968 -840 text (to the end, 1536)
struct PropertySlot {
    // Both offsets count from the start of the record. The size is the room for the value, which
    // for a text includes its terminating NUL.
    uint32_t presence, value, size;
    LONG tag;
    bool text;
};
// Writing and reading both walk this table, so it defines the stored layout. Each value follows
// its 4-byte flag and the next flag follows the value: the text at 28 has 260 bytes, so the next
// flag is at 288. Changing an entry would make records already written unreadable.
constexpr PropertySlot kPropertySlots[] = {
    {4, 8, 8, -862, false},
    {16, 20, 4, -894, false},
    {24, 28, 260, -875, true},
    {288, 292, 8, -854, false},
    {300, 304, 8, -853, false},
    {312, 316, 8, -851, false},
    {324, 328, 8, -852, false},
    {336, 340, 24, -850, false},
    {364, 368, 16, -848, false},
    {384, 388, 16, -849, false},
    {404, 408, 256, -844, true},
    {664, 668, 32, -843, true},
    {700, 704, 128, -842, true},
    {832, 836, 128, -841, true},
    {964, 968, 1536, -840, true},
};

// Writes the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01.
void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The frame's record; false when the frame has none of its blocks.
bool buildFramePropertyRecord(CORIMG image, int frame, std::vector<uint8_t>& record)
{
    // Zero filling does two jobs: the flag of an absent block reads as 0, and a text is followed
    // by a NUL.
    record.assign(kFramePropertyRecordSize, 0);
    putU32(record.data(), 1);
    bool any = false;
    std::vector<uint8_t> block;
    for (const PropertySlot& slot : kPropertySlots) {
        if (!frameBlock(image, frame, slot.tag, block))
            continue;
        // A longer block is cut to its slot. Texts lose one more byte to keep the terminator, so
        // the 256-byte slot holds at most 255 bytes of text. A shorter block leaves zeros behind
        // it.
        const size_t n = std::min<size_t>(block.size(), slot.text ? slot.size - 1 : slot.size);
        putU32(&record[slot.presence], 1);
        std::memcpy(&record[slot.value], block.data(), n);
        any = true;
    }
    return any;
}

void applyFramePropertyRecord(CORIMG image, int frame, const std::vector<uint8_t>& record)
{
    // The size is tested before the version is read, and it is also what makes the fixed offsets
    // of the slot table valid below.
    if (record.size() != kFramePropertyRecordSize || vtbase::getLE32(record.data()) != 1)
        return;
    for (const PropertySlot& slot : kPropertySlots) {
        if (vtbase::getLE32(&record[slot.presence]) != 1)
            continue;
        const uint8_t* value = &record[slot.value];
        if (slot.text) {
            // The length is limited to one less than the slot, so a stored text without a
            // terminator cannot run into the next slot. The block set on the frame has its own
            // NUL, hence n + 1.
            const size_t n = strnlen(reinterpret_cast<const char*>(value), slot.size - 1);
            std::string text(reinterpret_cast<const char*>(value), n);
            CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(n + 1), slot.tag, frame);
        } else {
            // A binary value is restored at the full slot size, including the zeros that followed
            // a shorter block when it was written.
            CorImgSetFrameData(image, value, static_cast<LONG>(slot.size), slot.tag, frame);
        }
    }
}

// ---- the calibration record of tag 40001 (307 bytes, little-endian):
//   0 "VTWINSCAL" NUL (10)  10 version 1  11 name (128)  139 unit (128)
//   267 double pixels per unit x  275 y  283 origin x  291 origin y
//   299 angle offset
std::vector<uint8_t> buildCalibrationRecord(OPXCAL cal)
{
    std::vector<uint8_t> rec(kCalibrationRecordSize, 0);
    std::memcpy(rec.data(), kCalibrationMark, sizeof kCalibrationMark);
    rec[10] = 1;
    const std::string name = OpxCalSpatialText(cal, OPXCAL_SP_NAME), unit = OpxCalSpatialText(cal, OPXCAL_SP_UNIT);
    // At most 127 of the 128 bytes are used, so the zero fill leaves a terminator behind the name
    // and the unit.
    std::memcpy(&rec[11], name.data(), std::min<size_t>(name.size(), 127));
    std::memcpy(&rec[139], unit.data(), std::min<size_t>(unit.size(), 127));
    double values[5];
    for (int axis = 0; axis < 2; ++axis) {
        // The calibration holds the size of a pixel, the record its reciprocal: a pixel of 0.5
        // units is stored as 2 pixels per unit. A size of 0 is stored as 1 to avoid the division.
        const double width = OpxCalSpatialValue(cal, OPXCAL_SP_PIXEL_SIZE, axis);
        values[axis] = width != 0 ? 1.0 / width : 1.0;
        values[2 + axis] = OpxCalSpatialValue(cal, OPXCAL_SP_ORIGIN, axis);
    }
    values[4] = OpxCalSpatialValue(cal, OPXCAL_SP_ANGLE, 0);
    // The five doubles lie back to back in the order x and y scale, x and y origin, angle. Offset
    // 267 is not aligned for a double, so the bytes are copied rather than assigned through a
    // pointer.
    std::memcpy(&rec[267], values, sizeof values);
    return rec;
}

void readCalibrationTag(HWND window, CorFflFile& file, CORIMG image)
{
    std::vector<uint8_t> rec;
    // Everything that identifies the record must match before a calibration is created; otherwise
    // the image keeps the calibration state it had.
    if (!readTag(file, kTagCalibration, kByte, kCalibrationRecordSize, rec) || rec.size() != kCalibrationRecordSize
        || std::memcmp(rec.data(), kCalibrationMark, sizeof kCalibrationMark) != 0 || rec[10] != 1)
        return;
    OPXCAL cal = OpxCalCreateSpatial();
    if (!cal)
        return;
    char text[128];
    std::memcpy(text, &rec[11], 128);
    // The terminator is forced because the stored field may use its whole 128 bytes.
    text[127] = '\0';
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, text);
    std::memcpy(text, &rec[139], 128);
    text[127] = '\0';
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, text);
    double values[5];
    std::memcpy(values, &rec[267], sizeof values);
    for (int axis = 0; axis < 2; ++axis) {
        // A stored 0 (or a value no calibration can hold) counts as 1.
        double width = values[axis] != 0 ? 1.0 / values[axis] : 1.0;
        if (!std::isfinite(width) || width <= 0)
            width = 1.0;
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, axis, 0, &width);
        // An origin or angle that is infinite or not a number is left out, so the new calibration
        // keeps its initial value for it.
        if (std::isfinite(values[2 + axis]))
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ORIGIN, axis, 0, &values[2 + axis]);
    }
    if (std::isfinite(values[4]))
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ANGLE, 0, 0, &values[4]);
    // From here offerCalibration owns the calibration: it is either attached to the image or
    // freed, and must not be used or freed afterwards.
    offerCalibration(window, image, cal);
}

// An image whose count cannot be read counts as having one frame.
LONG frameCount(CORIMG image)
{
    LONG n = 1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &n);
    return n;
}

// Builds the announcement for a file that is still open: the handle is the library's file object,
// through which tools can reach the tags, not a path as in announceFileWritten and
// announceFileRead. Fields not set here stay zero.
DOCFILEIO tiffRecord(HWND window, CorFflFile& file, bool writing, LONG image, LONG docId, bool perFrame, LONG frame)
{
    DOCFILEIO record {};
    record.window = window;
    record.handle = &file;
    record.writing = writing ? 1 : 0;
    record.image = image;
    record.docId = docId;
    record.perFrame = perFrame ? 1 : 0;
    record.frame = frame;
    return record;
}

bool isTiffFamily(const FileFormatEntry& entry)
{
    return (entry.HandlerFlags & FF_TIFF_FAMILY) != 0;
}

} // namespace

// The 768-byte table behind a pointer block (-926) of the image (frame -1)
// or of a frame.
bool lutOf(CORIMG image, int frame, uint8_t out[kLutBytes])
{
    // The block holds a pointer to the table, not the table itself, so its size must be that of a
    // pointer. The table is copied out, and the caller's copy does not depend on the image any
    // more.
    std::vector<uint8_t> block;
    if (frame < 0 ? !imageBlock(image, COR_TAG_LUT_PTR, block) : !frameBlock(image, frame, COR_TAG_LUT_PTR, block))
        return false;
    if (block.size() != sizeof(void*))
        return false;
    void* table = nullptr;
    std::memcpy(&table, block.data(), sizeof table);
    if (!table)
        return false;
    std::memcpy(out, table, kLutBytes);
    return true;
}

// Stores a pointer to a private copy of the planes, the form that lutOf reads. The copy is
// allocated with the image library's allocator and freed here only when it could not be attached.
bool attachLut(CORIMG image, int frame, const uint8_t* planes)
{
    void* copy = CorImgAlloc(COR_MEM_FIXED, kLutBytes);
    if (!copy)
        return false;
    std::memcpy(copy, planes, kLutBytes);
    const int rc = frame < 0 ? CorImgSetData(image, &copy, sizeof copy, COR_TAG_LUT_PTR)
                             : CorImgSetFrameData(image, &copy, sizeof copy, COR_TAG_LUT_PTR, frame);
    if (rc != 0)
        CorImgFreeMem(copy);
    return rc == 0;
}

// Hands a calibration read from a file to the main program, which answers
// the one to use (an equal one it already keeps), and attaches that.
void offerCalibration(HWND window, CORIMG image, OPXCAL cal)
{
    OPXCAL use = cal;
    if (window && IsWindow(window)) {
        // SendMessage waits for the answer, so the calibration stays valid while the main program
        // compares it. An answer of 0 leaves the one from the file in use.
        const LRESULT answer = SendMessage(window, MSG_APP_REQUEST, REQ_SPATIAL_CAL, reinterpret_cast<LPARAM>(cal));
        if (answer)
            use = reinterpret_cast<OPXCAL>(answer);
    }
    OpxCalSetSpatial(image, use);
    // When the main program chose another calibration, the one read from the file was never
    // attached and is freed here; otherwise the image uses it and it must live on.
    if (use != cal)
        OpxCalFreeSpatial(cal);
}

// The whole unit name must match, ignoring ASCII case; there is no trimming and no partial match.
// The micro sign is listed in both its UTF-8 form and its single-byte form, because the text may
// come in either encoding.
double unitToMillimetres(const std::string& unit)
{
    struct Group {
        double millimetres;
        std::vector<const char*> names;
    };
    // A mile is 1,609,344 mm, not the 4,828,032 mm (three miles) it has
    // been given: that value would write every calibration in miles into
    // tag 50291 three times too coarse.
    static const Group groups[] = {
        {0.001, {"\xC2\xB5m", "\xB5m", "um", "ums", "micron", "microns"}},
        {1, {"mm", "millimeter", "millimeters", "millimetre", "millimetres"}},
        {10, {"cm", "centimeter", "centimeters", "centimetre", "centimetres"}},
        {100, {"dm", "decimeter", "decimeters", "decimetre", "decimetres"}},
        {1000, {"m", "meter", "meters", "metre", "metres"}},
        {1000000, {"km", "kilometer", "kilometers", "kilometre", "kilometres"}},
        {0.0254, {"mil", "mils", "minch", "minches"}},
        {25.4, {"inch", "inches", "in"}},
        {304.8, {"foot", "feet", "ft"}},
        {914.4, {"yard", "yards", "yd"}},
        {1609344, {"mi", "miles"}},
    };
    for (const Group& g : groups)
        for (const char* name : g.names)
            if (strcasecmp(unit.c_str(), name) == 0)
                return g.millimetres;
    return kUnknownUnit;
}

void tagsBeforeRows(CorFflFile& file, const FileFormatEntry& entry, const SaveRequest& request, CORIMG image)
{
    (void)request;
    // Stays -1 when the type cannot be read, which then passes for neither a float nor a palette
    // image.
    LONG cls = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    if (isTiffFamily(entry)) {
        if (OPXCAL cal = OpxCalGetSpatial(image)) {
            const std::vector<uint8_t> rec = buildCalibrationRecord(cal);
            writeTag(file, kTagCalibration, kByte, kCalibrationRecordSize, rec.data());
            // The first number is how many of the unit make one millimetre, followed by the pixel
            // size in that unit: for micrometres 1 / 0.001 = 1000, for centimetres 0.1. A unit
            // without a positive length in millimetres gets no such tag, but the calibration
            // record above is still written.
            const double mm = unitToMillimetres(OpxCalSpatialText(cal, OPXCAL_SP_UNIT));
            if (mm > 0) {
                const double scale[3] = {1.0 / mm, OpxCalSpatialValue(cal, OPXCAL_SP_PIXEL_SIZE, 0),
                    OpxCalSpatialValue(cal, OPXCAL_SP_PIXEL_SIZE, 1)};
                writeTag(file, kTagCalibrationScale, kDouble, 3, scale);
            }
        }
    }
    // From here on the tags are attempted for formats outside the TIFF family too. The results are
    // ignored, so a format that refuses a tag just goes without it.
    COR_DISPLAY_RANGE display {};
    if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &display) == 0)
        writeTag(file, kTagDisplayRange, kShort, 6, &display);
    if (cls == IMC_FLOAT) {
        // The range is two doubles, 16 bytes, declared as eight 16-bit values.
        double range[2] = {};
        if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0)
            writeTag(file, kTagIntensityRange, kShort, 8, range);
    }
    uint8_t planes[kLutBytes];
    // A grey image whose table is saved as the file's palette carries no
    // separate table.
    if (cls != IMC_PALETTE && request.ImageClass != IMC_PALETTE && lutOf(image, -1, planes)) {
        // Stored as 256 RGB triples.
        uint8_t triples[kLutBytes];
        // Turns three planes of 256 into triples: the green value of entry 5 moves from index 261
        // to index 16. tagsAfterFileRead does the reverse.
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                triples[i * 3 + c] = planes[c * 256 + i];
        writeTag(file, kTagPseudoColour, kByte, kLutBytes, triples);
    }
    std::vector<uint8_t> block;
    // The size is tested exactly because the tag is declared with 416 bytes and the reader accepts
    // no other count.
    if (imageBlock(image, -550, block) && block.size() == 416)
        writeTag(file, kTagImageBlock550, kByte, 416, block.data());
    // The rate is written only for a multi-frame format and an image whose frame range is switched
    // on, and only when its block is the 4 bytes of one 32-bit value.
    COR_FRAME_RANGE range {};
    if ((entry.HandlerFlags & FF_MULTI_FRAME) && CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0
        && range.on && imageBlock(image, -883, block) && block.size() == 4)
        writeTag(file, kTagFrameRate, kLong, 1, block.data());
}

void tagsAfterPage(HWND window, CorFflFile& file, const FileFormatEntry& entry, const SaveRequest& request,
    CORIMG image, int frame, int page)
{
    if (!isTiffFamily(entry))
        return;
    double x = 0, y = 0, z = 0, v = 0;
    // The position is written as a pair, so a frame that has only one of the two coordinates gets
    // no tag 50289.
    if (frameDouble(image, frame, -882, x) && frameDouble(image, frame, -881, y)) {
        const double xy[2] = {x, y};
        writeTag(file, kTagStageXY, kDouble, 2, xy);
    }
    if (frameDouble(image, frame, -880, z))
        writeTag(file, kTagStageZ, kDouble, 1, &z);
    std::vector<uint8_t> block;
    if (frameBlock(image, frame, -878, block)) {
        // The block may lack a terminator, so the search for it stops at the block's size. The
        // count written includes the NUL that c_str() supplies.
        const std::string text(reinterpret_cast<const char*>(block.data()),
            strnlen(reinterpret_cast<const char*>(block.data()), block.size()));
        writeTag(file, kTagFrameText, kAscii, static_cast<DWORD>(text.size() + 1), text.c_str());
    }
    // Three values; a missing one is written as -1.
    double values[3] = {-1.0, -1.0, -1.0};
    const LONG valueTags[3] = {-879, -877, -876};
    bool anyValue = false;
    // frameDouble stands before the || on purpose: with the operands swapped, the first value
    // found would keep the remaining ones from being read, and they would be written as -1.
    for (int i = 0; i < 3; ++i)
        anyValue = frameDouble(image, frame, valueTags[i], values[i]) || anyValue;
    if (anyValue)
        writeTag(file, kTagFrameValues, kDouble, 3, values);
    if (frameBlock(image, frame, -549, block) && block.size() == 312)
        writeTag(file, kTagFrameBlock549, kByte, 312, block.data());
    if (frameDouble(image, frame, -864, v))
        writeTag(file, kTagFrameValue864, kDouble, 1, &v);
    if (frameBlock(image, frame, -863, block) && block.size() == 8)
        writeTag(file, kTagFrameTime, kLong, 2, block.data());
    uint8_t planes[kLutBytes];
    // This table is written in planes as it stands, and tagsAfterPageRead attaches it again
    // without reordering.
    if (lutOf(image, frame, planes))
        writeTag(file, kTagFramePseudoColour, kByte, kLutBytes, planes);
    std::vector<uint8_t> record;
    if (buildFramePropertyRecord(image, frame, record))
        writeTag(file, kTagFrameProperties, kByte, kFramePropertyRecordSize, record.data());
    if (entry.HandlerFlags & FF_MULTI_FRAME) {
        // The tools are given the page number in the file, which differs from the image's frame
        // number when the save does not start at frame 0. This comes after the library's own tags
        // for the page.
        DOCFILEIO r = tiffRecord(window, file, true, image, static_cast<LONG>(request.DocId), true, page);
        announceDocFileIo(window, DOCFILEIO_TIFF, r);
        // The tags of the whole file are those of its first page, where the
        // load reads them: the tools write theirs while it is still open
        // (announced after the last page, they landed in the last page of a
        // sequence and were never found again).
        if (page == 0) {
            DOCFILEIO whole = tiffRecord(window, file, true, image, static_cast<LONG>(request.DocId), false, -1);
            announceDocFileIo(window, DOCFILEIO_TIFF, whole);
        }
    }
}

// Files of the TIFF family were announced through the open file in tagsAfterPage, so they are left
// out here. Other formats are announced by path, with frame -1 for the file as a whole.
void announceFileWritten(HWND window, const FileFormatEntry& entry, const SaveRequest& request, CORIMG image)
{
    if (isTiffFamily(entry))
        return;
    DOCFILEIO record {};
    record.window = window;
    // The record's handle is a plain pointer also used for the open file, so the constness of the
    // path has to be cast away.
    record.handle = const_cast<char*>(request.Path);
    record.writing = 1;
    record.option = (entry.HandlerFlags & FF_DESCRIPTOR) ? 1 : 0;
    record.image = image;
    record.docId = static_cast<LONG>(request.DocId);
    record.frame = -1;
    announceDocFileIo(window, DOCFILEIO_PATH, record);
}

void announceFileRead(HWND window, const FileFormatEntry& entry, const char* path, CORIMG image)
{
    // Unlike announceFileWritten, this does not look at the format family itself. The writing flag
    // and document id keep their zero values, which marks the announcement as a read.
    DOCFILEIO record {};
    record.window = window;
    record.handle = const_cast<char*>(path);
    record.option = (entry.HandlerFlags & FF_DESCRIPTOR) ? 1 : 0;
    record.image = image;
    record.frame = -1;
    announceDocFileIo(window, DOCFILEIO_PATH, record);
}

void tagsAfterPageRead(HWND window, CorFflFile& file, const FileFormatEntry& entry, CORIMG image, int frame)
{
    // JPEG pages take their values from Exif and skip the private tags as well as the per-frame
    // announcement.
    if (entry.HandlerFlags & FF_JPEG) {
        readExifValues(file, image, frame);
        return;
    }
    if (!isTiffFamily(entry))
        return;
    std::vector<uint8_t> data;
    // These flags record whether a position came from its own tag, which takes precedence over the
    // one inside the 312-byte block read next.
    bool xySet = false, zSet = false;
    if (readTag(file, kTagStageXY, kDouble, 2, data)) {
        CorImgSetFrameData(image, data.data(), 8, -882, frame);
        CorImgSetFrameData(image, data.data() + 8, 8, -881, frame);
        xySet = true;
    }
    if (readTag(file, kTagStageZ, kDouble, 1, data)) {
        CorImgSetFrameData(image, data.data(), 8, -880, frame);
        zSet = true;
    }
    if (readTag(file, kTagFrameBlock549, kByte, 312, data)) {
        CorImgSetFrameData(image, data.data(), 312, -549, frame);
        // With neither position tag present, the first three doubles of the block supply x, y and
        // z. The third is multiplied by 1000, so a stored 0.25 becomes 250 in block -880.
        if (!xySet && !zSet) {
            double v[3];
            std::memcpy(v, data.data(), sizeof v);
            const double zMicrons = v[2] * 1000;
            CorImgSetFrameData(image, &v[0], 8, -882, frame);
            CorImgSetFrameData(image, &v[1], 8, -881, frame);
            CorImgSetFrameData(image, &zMicrons, 8, -880, frame);
            xySet = true;
        }
    }
    // One byte would be just the terminator, so at least 2 are needed; the upper limit allows 258
    // characters and the NUL.
    if (readTag(file, kTagFrameText, kAscii, 0, data) && data.size() >= 2 && data.size() <= 259) {
        const std::string text(reinterpret_cast<const char*>(data.data()),
            strnlen(reinterpret_cast<const char*>(data.data()), data.size()));
        CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(text.size() + 1), -878, frame);
    }
    if (readTag(file, kTagFrameValues, kDouble, 3, data)) {
        const LONG valueTags[3] = {-879, -877, -876};
        for (int i = 0; i < 3; ++i) {
            double v;
            std::memcpy(&v, data.data() + 8 * i, 8);
            // -1 is the mark tagsAfterPage writes for a missing value, so it is skipped and the
            // frame gets no block for it. A real value of exactly -1 is therefore not restored
            // either.
            if (v != -1.0)
                CorImgSetFrameData(image, &v, 8, valueTags[i], frame);
        }
    }
    if (readTag(file, kTagFrameValue864, kDouble, 1, data))
        CorImgSetFrameData(image, data.data(), 8, -864, frame);
    // The 8 bytes are passed on unchanged in both cases; only the declared type and count differ.
    if (readTag(file, kTagFrameTime, kDouble, 1, data) || readTag(file, kTagFrameTime, kLong, 2, data))
        CorImgSetFrameData(image, data.data(), 8, -863, frame);
    if (readTag(file, kTagFramePseudoColour, kByte, kLutBytes, data))
        attachLut(image, frame, data.data());
    if (readTag(file, kTagFrameProperties, kByte, kFramePropertyRecordSize, data)) {
        applyFramePropertyRecord(image, frame, data);
    } else {
        // Files of other programs: the camera's make and model, cut to what
        // the frame property record holds.
        const struct {
            WORD tag;
            LONG block;
            size_t room;
        } texts[2] = {{271, -844, 256}, {272, -842, 128}};
        for (const auto& t : texts) {
            if (!readTag(file, t.tag, kAscii, 0, data))
                continue;
            // The search stops at the end of the data or one byte short of the room, whichever
            // comes first, so a make of 300 characters is cut to 255.
            const std::string text(reinterpret_cast<const char*>(data.data()),
                strnlen(reinterpret_cast<const char*>(data.data()), std::min(data.size(), t.room - 1)));
            if (!text.empty())
                CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(text.size() + 1), t.block, frame);
        }
    }
    // Announced last, so that a tool finds the frame's own properties already in place when it
    // reads its tags.
    DOCFILEIO r = tiffRecord(window, file, false, image, 0, true, frame);
    announceDocFileIo(window, DOCFILEIO_TIFF, r);
}

void tagsAfterFileRead(HWND window, CorFflFile& file, const FileFormatEntry& entry, CORIMG image, const char* path)
{
    if (!isTiffFamily(entry))
        return;
    // The tags of the whole file are those of its first page.
    CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr);
    // Runs before the library's own tags are read, so what those tags set on the image is applied
    // after the vendor's values.
    readVendorMetadata(window, file, image, path);
    std::vector<uint8_t> data;
    // Only the presence of the tag matters, as bytes or as text; its contents are not examined.
    // The answer is used at the end, after the same buffer has been reused for other tags.
    const bool ours = readTag(file, kTagSoftware, kByte, 0, data) || readTag(file, kTagSoftware, kAscii, 0, data);
    readCalibrationTag(window, file, image);
    if (readTagBytes(file, kTagIntensityRange, 16, data))
        CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, data.data());
    // The display record: tag 40002; older files kept it in tag 40001, with
    // a gamma index in a 2-byte tag 40002.
    std::vector<uint8_t> display;
    // The current form is tried first. In an older file tag 40002 has 2 bytes, so the size test
    // fails there and the record is taken from tag 40001 instead.
    if (!readTagBytes(file, kTagDisplayRange, sizeof(COR_DISPLAY_RANGE), display)
        && readTagBytes(file, kTagCalibration, sizeof(COR_DISPLAY_RANGE), display)) {
        uint16_t gamma = 0;
        // The comma expression copies the index before comparing it, and the copy happens only
        // when the tag was read. An index of 100 or more is ignored.
        if (readTagBytes(file, kTagDisplayRange, 2, data) && (std::memcpy(&gamma, data.data(), 2), gamma < 100)) {
            // The control hands back a pointer to the display record, and the gamma index is set
            // by writing through it.
            COR_DISPLAY_RECORD* record = nullptr;
            if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &record) == 0 && record)
                record->gamma = gamma;
        }
    }
    // The buffer has this size only if one of the two reads found a tag of the right length;
    // otherwise it is still empty and the image keeps its range.
    if (display.size() == sizeof(COR_DISPLAY_RANGE)) {
        COR_DISPLAY_RANGE range {};
        std::memcpy(&range, display.data(), sizeof range);
        // An empty or reversed range is not applied.
        if (range.low < range.high)
            CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    }
    LONG cls = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    // A palette image keeps its palette as its colours, so a separate table is attached only to
    // other classes, matching the condition on writing.
    if (cls != IMC_PALETTE && readTag(file, kTagPseudoColour, kByte, kLutBytes, data)) {
        uint8_t planes[kLutBytes];
        // Back from triples to planes: index 16 of the file, green of entry 5, goes to index 261.
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                planes[c * 256 + i] = data[size_t(i) * 3 + size_t(c)];
        attachLut(image, -1, planes);
    }
    if (readTag(file, kTagImageBlock550, kByte, 416, data))
        CorImgSetData(image, data.data(), 416, -550);
    // A frame rate has a meaning only for a sequence, so it is not attached to a single loaded
    // frame, even if the file carries one.
    if (frameCount(image) > 1 && readTag(file, kTagFrameRate, kLong, 1, data))
        CorImgSetData(image, data.data(), 4, -883);
    // A file of another program is announced with frame -2.
    DOCFILEIO r = tiffRecord(window, file, false, image, 0, false, ours ? -1 : -2);
    announceDocFileIo(window, DOCFILEIO_TIFF, r);
}

} // namespace stdfile

// AutoQuant volumes read through the load dispatcher: DEB/AVZ raw voxels
// with their ".aqh" text header, and HDR headers over one TIFF file per
// plane (written here with libtiff).  The generators write each layout with
// known voxels; expected values come from the layouts as AutoQuant defines
// them.
#include "format_support.h"
#include "frame_sets.h"
#include "load_probe.h"
#include "macro_cases.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace autoquant_test {

using format_test::cancelAtSecond;
using format_test::handleMark;
using format_test::imagesAliveAfter;
using format_test::loadCapturing;
using format_test::printedWords;
using format_test::Refusal;
using format_test::tiffPages;

using format_test::Calibration;
using format_test::calibrationOf;
using format_test::frameCount;
using format_test::frameDouble;
using format_test::freshDir;
using format_test::heard;
using format_test::imageType;
using format_test::load;
using format_test::mainWindow;
using format_test::pixelAt;
using format_test::writeFile;

// The sequence dialog answered as a user would: a range and an interval
// typed into its numeric edits (messages of the numeric edit control).
constexpr UINT kEditSetValue = 1030;
// Goes in the high word of WM_COMMAND's wParam, where a dialog looks for a control's notification
// code.
constexpr WORD kEditEnded = 6;
constexpr int kRangeButton = 723, kFirstEdit = 720, kCountEdit = 721, kStepEdit = 726;

// Registers the answer only; nothing is shown until a load asks for the range, so call this before
// load(path, -1, -1). `count` is the span of planes and not the number of frames: answerRange(1,
// 10, 2) covers planes 1 to 10 and yields the five frames 1, 3, 5, 7 and 9.
void answerRange(int first, int count, int step)
{
    // The numbers are captured by value because the responder runs during a later load, after this
    // function has returned.
    vtsys::harness::setDialogResponder([=](HWND d) {
        const auto type = [&](int id, double value) {
            HWND edit = GetDlgItem(d, id);
            // The message carries the address of a local double. That works because SendMessage
            // returns only once the control has handled it; a posted message would find the
            // variable gone.
            SendMessage(edit, kEditSetValue, 0, reinterpret_cast<LPARAM>(&value));
            // Setting the value by message is followed by the notification that the edit has
            // ended, sent to the dialog as the control would send it after typing.
            SendMessage(d, WM_COMMAND, MAKEWPARAM(id, kEditEnded), reinterpret_cast<LPARAM>(edit));
        };
        // The range choice is clicked before the three edits are filled, and IDOK comes last so
        // that the dialog closes with the typed values.
        SendMessage(GetDlgItem(d, kRangeButton), BM_CLICK, 0, 0);
        type(kFirstEdit, first);
        type(kCountEdit, count);
        type(kStepEdit, step);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
}

// ---- DEB/AVZ generator

uint8_t grayVoxel(int x, int y, int z)
{
    // The sum is cut to its low eight bits. Voxel (4, 3, 2) gives 28 + 39 + 58 + 1 = 126, while
    // (1, 1, 11) gives 340, stored as 84. Since 29 is odd, the same x and y repeat only 256 planes
    // later, so a wrong plane shows up. The + 1 makes voxel (0, 0, 0) differ from an untouched
    // zero pixel.
    return static_cast<uint8_t>(x * 7 + y * 13 + z * 29 + 1);
}

float floatVoxel(int x, int y, int z)
{
    // Small whole numbers plus a quarter are exact in binary, so tests may compare floats with
    // EXPECT_EQ. Voxel (4, 3, 2) is 4 + 30 + 200 + 0.25 = 234.25.
    return static_cast<float>(x + 10 * y + 100 * z) + 0.25f;
}

// Describes a volume whose data and header can be made to disagree. Changing width, height or
// depth alters both the voxels and the header text; set(), drop() and rename() touch the header
// alone. The defaults give 5 x 4 x 3 = 60 voxels.
struct DebVolume {
    int width = 5, height = 4, depth = 3;
    int type = IMC_GRAY;
    long extraBytes = 0; // bytes after (or, negative, cut from) the voxels
    // Header entries by key in AutoQuant's order; "" drops the key.
    std::vector<std::pair<std::string, std::string>> keys;

    DebVolume()
    {
        // The three sizes are left empty so that headerText() fills them in when the file is
        // written; a depth assigned after construction therefore still reaches the header.
        keys = {{"[width - x]", ""}, {"[height - y]", ""}, {"[depth - z]", ""},
            {"[x-pixel size - micrometers]", "0.125"}, {"[y-pixel size - micrometers]", "0.25"},
            {"[z-slice spacing - micrometers]", "0.5"}, {"[emission wavelength]", "520"},
            {"[numerical aperature]", "1.4"}, {"[refractive index]", "1.515"}};
    }
    // Changes an entry that is already there; an unknown key is ignored and no entry is added. An
    // empty value does not give a blank line, because headerText() replaces it with a size.
    void set(const std::string& key, const std::string& value)
    {
        for (auto& k : keys)
            if (k.first == key)
                k.second = value;
    }
    // Takes out the key line together with its value line, so the entry after it moves up.
    void drop(const std::string& key)
    {
        std::erase_if(keys, [&](const auto& k) { return k.first == key; });
    }
    // Keeps the entry's place and value. A later set() has to use the new key.
    void rename(const std::string& key, const std::string& to)
    {
        for (auto& k : keys)
            if (k.first == key)
                k.first = to;
    }
    std::string headerText() const
    {
        // A title line without a key comes first, so the entries start on the second line.
        std::string text = "AutoQuant header\r\n";
        for (const auto& [key, value] : keys) {
            std::string v = value;
            // Empty stands for "take it from the members": width and height have their own keys,
            // and any other key gets the depth. A test that wants a blank value must pass
            // something non-empty, such as a line break.
            if (v.empty())
                v = key == "[width - x]"    ? std::to_string(width)
                    : key == "[height - y]" ? std::to_string(height)
                                            : std::to_string(depth);
            // An entry takes two lines, the value indented by a tab: "[width - x]", then "5" for
            // the default width.
            text += key + "\r\n\t" + v + "\r\n";
        }
        return text;
    }
    // Voxels run along x first, then y, then z, without padding. In the default 8-bit volume plane
    // z starts at byte 20 * z, so plane 2 starts at byte 40. Extra or missing bytes apply to the
    // end of the last plane.
    std::string voxels() const
    {
        std::string data;
        for (int z = 0; z < depth; ++z)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // IMC_GRAY gives one byte per voxel; any other type is written as four-byte
                    // floats.
                    if (type == IMC_GRAY) {
                        data.push_back(static_cast<char>(grayVoxel(x, y, z)));
                    } else {
                        const float f = floatVoxel(x, y, z);
                        // The float's bytes go out in the order the machine keeps them in memory.
                        data.append(reinterpret_cast<const char*>(&f), 4);
                    }
                }
        // A negative count cuts bytes off the end (never more than there are).
        if (extraBytes > 0)
            data.append(static_cast<size_t>(extraBytes), '\x5A');
        else if (extraBytes < 0)
            data.erase(data.size() - std::min(data.size(), static_cast<size_t>(-static_cast<long long>(extraBytes))));
        return data;
    }
    // Writes the pair of files a load needs and returns the data file's path. The header's name is
    // the whole data file name plus the suffix, cells.deb.aqh, so the extension is not replaced.
    std::string write(const std::string& dir, const std::string& name = "cells.deb") const
    {
        const std::string path = dir + "/" + name;
        writeFile(path, voxels());
        writeFile(path + ".aqh", headerText());
        return path;
    }
};

// ---- HDR generator

void putFloat(std::string& bytes, size_t offset, float value, bool bigEndian)
{
    // The value is written over four existing bytes; the string is not grown, so it must already
    // reach to offset + 4.
    uint32_t bits;
    // Copying the bytes gives the float's bit pattern without reading it through a pointer of
    // another type.
    std::memcpy(&bits, &value, 4);
    // The shift binds tighter than the mask, so one byte is moved down and then isolated. 9.0f has
    // the bits 0x41100000: big-endian writes 41 10 00 00, little-endian 00 00 10 41.
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>(bits >> (bigEndian ? 24 - 8 * i : 8 * i) & 0xFF);
}

// Writes one plane as a file of its own. `plane` only picks the voxel values and is not stored in
// the file. Returns false if the file cannot be opened or a row cannot be written.
bool writeTiffPlane(const std::string& path, int width, int height, int type, int plane)
{
    const bool isFloat = type == IMC_FLOAT;
    TIFF* tif = frame_sets::openGreyTiff(
        path, width, height, isFloat ? 32 : 8, isFloat ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    if (!tif)
        return false;
    bool ok = true;
    // A failed row ends the loop through `ok` instead of returning, so the handle is still closed
    // below.
    for (int y = 0; y < height && ok; ++y) {
        // The row is counted in bytes: a six-pixel row takes 6 bytes for 8-bit and 24 for float.
        std::vector<uint8_t> row(static_cast<size_t>(width) * (isFloat ? 4 : 1));
        for (int x = 0; x < width; ++x) {
            if (isFloat) {
                const float f = floatVoxel(x, y, plane);
                std::memcpy(&row[static_cast<size_t>(x) * 4], &f, 4);
            } else {
                row[static_cast<size_t>(x)] = grayVoxel(x, y, plane);
            }
        }
        // libtiff reports a failed scanline as -1.
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    // Closing also writes the TIFF directory, without which the plane could not be read back.
    TIFFClose(tif);
    return ok;
}

// Builds a header of floats at fixed byte offsets and the TIFF files it describes. The members
// shape both the header and the planes; `fields` changes header values only, which is how tests
// make a header contradict its planes.
struct HdrVolume {
    int width = 6, height = 3, planes = 4;
    int type = IMC_GRAY;
    // Goes to offset 184. The tests load headers that hold 9 here and expect 0 and 9.5 to be
    // refused.
    float check = 9.0f;
    bool bigEndian = false;
    std::map<size_t, float> fields; // offset -> value, over the defaults

    std::string headerBytes() const
    {
        // Offsets that are not listed stay zero. The tests expect a header one byte shorter than
        // this to be refused.
        std::string bytes(220, '\0');
        // The loading test finds these defaults again: offsets 0, 4 and 8 in frame tags -879, -877
        // and -876, offsets 12 and 16 as pixel width and height, and 20 as the plane spacing.
        // Offsets 136, 140 and 144 hold the sizes, and 148 is 0 for float planes and 1 for 8-bit
        // ones.
        std::map<size_t, float> f = {{0, 600.0f}, {4, 1.3f}, {8, 1.33f}, {12, 0.5f}, {16, 0.75f}, {20, 0.2f},
            {136, static_cast<float>(width)}, {140, static_cast<float>(height)}, {144, static_cast<float>(planes)},
            {148, type == IMC_FLOAT ? 0.0f : 1.0f}, {184, check}};
        // Overrides are merged before anything is written, so a value in `fields` wins over the
        // member it replaces.
        for (const auto& [offset, value] : fields)
            f[offset] = value;
        for (const auto& [offset, value] : f)
            putFloat(bytes, offset, value, bigEndian);
        return bytes;
    }
    // dir/STEM.0.tif.hdr with its planes STEM.0.tif, STEM.1.tif ... (plane
    // `missing` left out).
    std::string write(const std::string& dir, const std::string& stem = "cells", int missing = -1) const
    {
        // The header carries the full name of plane 0 plus ".hdr"; the other planes differ from it
        // only in the number.
        const std::string path = dir + "/" + stem + ".0.tif.hdr";
        writeFile(path, headerBytes());
        for (int k = 0; k < planes; ++k) {
            // A plane left out is still counted in the header, so a load finds out only when it
            // looks for the file.
            if (k != missing) {
                const std::string plane = dir + "/" + stem + "." + std::to_string(k) + ".tif";
                // EXPECT and not ASSERT, because the fatal form returns without a value and cannot
                // be used in a function that returns a string.
                EXPECT_TRUE(writeTiffPlane(plane, width, height, type, k));
            }
        }
        return path;
    }
};

// The tests take their folder `dir` and the `keep` call for image handles from the base class.
class AutoQuantTest : public format_test::ReaderTest {
protected:
    AutoQuantTest()
        : ReaderTest("autoquant")
    {
    }
};

// ---- DEB/AVZ

TEST_F(AutoQuantTest, DebLoadsVoxelsTagsAndCalibration)
{
    // Both extensions get the same bytes, so the two passes must give the same result.
    for (const char* name : {"cells.deb", "cells.avz"}) {
        SCOPED_TRACE(name);
        // The record of what was heard is shared by both passes; without the reset the counts of
        // exactly one below would fail on the second pass.
        heard() = format_test::Heard {};
        const DebVolume v;
        const std::string path = v.write(dir, name);
        const LONG image = keep(load(path));
        ASSERT_GE(image, 0);
        EXPECT_EQ(imageType(image), IMC_GRAY);
        ASSERT_EQ(frameCount(image), 3);
        for (int z = 0; z < 3; ++z) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                    ASSERT_EQ(pixelAt<uint8_t>(image, z, x, y), grayVoxel(x, y, z)) << x << "," << y << "," << z;
            // The z tag is the spacing times the frame number: 0, 0.5 and 1.0.
            EXPECT_DOUBLE_EQ(frameDouble(image, z, -880), 0.5 * z);
            EXPECT_DOUBLE_EQ(frameDouble(image, z, -879), 520.0);
            EXPECT_DOUBLE_EQ(frameDouble(image, z, -877), 1.4);
            EXPECT_DOUBLE_EQ(frameDouble(image, z, -876), 1.515);
        }
        EXPECT_EQ(heard().calibrationsOffered, 1);
        const Calibration cal = calibrationOf(image);
        ASSERT_TRUE(cal.present);
        EXPECT_EQ(cal.unit, "um");
        // This format names its calibration by the full path; the HDR test expects the file name
        // alone.
        EXPECT_EQ(cal.name, path);
        EXPECT_DOUBLE_EQ(cal.width, 0.125);
        EXPECT_DOUBLE_EQ(cal.height, 0.25);
        ASSERT_EQ(heard().loadedPaths.size(), 1u);
        EXPECT_EQ(heard().loadedPaths[0], path);
        EXPECT_EQ(heard().loadedImages[0], image);
        char fileName[300] = {};
        CorImgControl(image, COR_CTL_FILE_NAME, 0, sizeof fileName, fileName);
        EXPECT_EQ(std::string(fileName), path);
    }
}

// The voxel type follows from the data size: size / voxels == 4 is float
// (a byte more still is), size == voxels is 8-bit, anything else refused.
TEST_F(AutoQuantTest, DebVoxelTypeFollowsTheDataSize)
{
    // With 60 voxels the whole-number quotient decides. 240 and 241 bytes both give 4, so they are
    // float; 239 gives 3 and is refused. For 8-bit data the size must match exactly: 61 bytes are
    // refused as damaged, and 59 are too few for even one byte per voxel.
    struct Case {
        int type;
        long extra;
        int expect; // -1 refused
        const char* words;
    };
    const Case cases[] = {
        {IMC_FLOAT, 0, IMC_FLOAT, ""}, {IMC_FLOAT, 1, IMC_FLOAT, ""}, {IMC_GRAY, 0, IMC_GRAY, ""},
        {IMC_GRAY, 1, -1, "a header field is damaged"}, {IMC_GRAY, -1, -1, "the file ends early"},
        {IMC_FLOAT, -1, -1, "a header field is damaged"}, // 4 x voxels - 1: neither type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.extra);
        DebVolume v;
        v.type = c.type;
        v.extraBytes = c.extra;
        const std::string path = v.write(dir);
        // Taken just before the load, so only images made after this point count as left over.
        const LONG mark = handleMark();
        const Refusal r = loadCapturing(path);
        if (c.expect < 0) {
            EXPECT_LT(r.result, 0);
            EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
            EXPECT_NE(r.words.find(path), std::string::npos) << r.words;
            EXPECT_EQ(imagesAliveAfter(mark), 0);
            continue;
        }
        const LONG image = keep(r.result);
        ASSERT_GE(image, 0) << r.words;
        EXPECT_EQ(imageType(image), c.expect);
        if (c.expect == IMC_FLOAT) {
            // The last voxel of the last plane, 234.25, would be wrong if the extra byte had
            // shifted the data.
            EXPECT_EQ(pixelAt<float>(image, 2, 4, 3), floatVoxel(4, 3, 2));
            EXPECT_EQ(pixelAt<float>(image, 0, 0, 0), floatVoxel(0, 0, 0));
        }
        // The information call has to come to the same voxel type as the load, or a file would be
        // described as one type and opened as another.
        ImageInfoRecord info {};
        ASSERT_EQ(GetAutoQuantFileInfo(mainWindow(), path.c_str(), &info), 1);
        EXPECT_EQ(info.imageClass, c.expect);
        EXPECT_EQ(info.bits, c.expect == IMC_FLOAT ? 32 : 8);
    }
}

TEST_F(AutoQuantTest, DebInformationAndFrameCount)
{
    DebVolume v;
    v.depth = 7;
    const std::string path = v.write(dir);
    ImageInfoRecord info {};
    ASSERT_EQ(GetAutoQuantFileInfo(mainWindow(), path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.imageClass, IMC_GRAY);
    EXPECT_EQ(info.frameCount, 7);
    EXPECT_EQ(info.currentFrame, 0);
    EXPECT_EQ(info.resX, 3780);
    EXPECT_EQ(info.resY, 3780);
    EXPECT_EQ(info.resXOrig, 0);
    EXPECT_EQ(info.dpiX, 96);
    EXPECT_EQ(info.dpiY, 96);
    EXPECT_EQ(info.resYKnown, 0);
    EXPECT_EQ(info.rangeMin, 0.0);
    EXPECT_EQ(info.rangeMax, 255.0);
    EXPECT_STREQ(info.fileName, path.c_str());
    EXPECT_EQ(IsAutoQuantMultiFrame(path.c_str()), 1);
    // The selection is reached through a pointer without a path, so it is read here, before the
    // next volume is asked about.
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 7);

    // A volume of one plane is valid but not multi-frame, which gives 0.
    DebVolume one;
    one.depth = 1;
    const std::string single = one.write(dir, "one.deb");
    EXPECT_EQ(IsAutoQuantMultiFrame(single.c_str()), 0);
    // Without its header the data file cannot be described.
    std::remove((single + ".aqh").c_str());
    // The same 0 comes back for a file that cannot be described, so it does not tell a single
    // plane from a failure.
    EXPECT_EQ(IsAutoQuantMultiFrame(single.c_str()), 0);
    // Capturing starts after the call above, so the words checked belong to GetAutoQuantFileInfo
    // alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetAutoQuantFileInfo(mainWindow(), single.c_str(), &info), 0);
    const std::string words = testing::internal::GetCapturedStderr();
    EXPECT_NE(words.find(single + ".aqh: the header file cannot be opened"), std::string::npos) << words;
}

// The z spacing is taken in whichever unit the header gives it.
TEST_F(AutoQuantTest, DebZSpacingInNanometres)
{
    DebVolume v;
    // The rename must come first, since set() looks the entry up by its new key.
    v.rename("[z-slice spacing - micrometers]", "[z-slice spacing - nanometers]");
    v.set("[z-slice spacing - nanometers]", "200");
    const LONG image = keep(load(v.write(dir)));
    ASSERT_GE(image, 0);
    // The tag keeps the number in the header's own unit: 200 nanometres give 200 and 400, not 0.2
    // and 0.4.
    EXPECT_DOUBLE_EQ(frameDouble(image, 1, -880), 200.0);
    EXPECT_DOUBLE_EQ(frameDouble(image, 2, -880), 400.0);
}

// A header that lacks a key or gives a value that is no number (or one out
// of range) refuses the volume in words; nothing is made.
TEST_F(AutoQuantTest, DebDamagedHeaderRefused)
{
    struct Case {
        const char* key;
        const char* value; // nullptr drops the key
    };
    const Case cases[] = {
        {"[refractive index]", nullptr},
        {"[width - x]", nullptr},
        {"[depth - z]", nullptr},
        {"[z-slice spacing - micrometers]", nullptr},
        {"[width - x]", "abc"},
        {"[height - y]", "-4"},
        {"[depth - z]", "0"},
        {"[width - x]", "0"},
        {"[height - y]", "99999999999"},
        {"[x-pixel size - micrometers]", "wide"},
        {"[y-pixel size - micrometers]", "-0.25"},
        {"[emission wavelength]", ""}, // value line missing: the next key is no number
        {"[numerical aperature]", "nan"},
        {"[refractive index]", "inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << (c.value ? c.value : "(none)"));
        DebVolume v;
        // Three ways to damage an entry: remove it, leave its value line blank, or give it a bad
        // value. The blank one passes a line break because headerText() would turn an empty string
        // into the depth, which is a valid number.
        if (!c.value)
            v.drop(c.key);
        else if (!*c.value)
            v.set(c.key, "\r\n");
        else
            v.set(c.key, c.value);
        const std::string path = v.write(dir);
        const LONG mark = handleMark();
        const Refusal r = loadCapturing(path);
        EXPECT_LT(r.result, 0);
        // The message names the data file, although the damage is in the header beside it.
        EXPECT_NE(r.words.find(path + ": a header field is damaged"), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
        // Information and preview must refuse the same headers as the load, here without a window.
        // They report it differently: 0 from the first, -1 from the second.
        ImageInfoRecord info {};
        EXPECT_EQ(GetAutoQuantFileInfo(nullptr, path.c_str(), &info), 0);
        EXPECT_EQ(LoadAutoQuantPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8), -1);
    }
}

// Each size that decides an allocation at 0, at its largest and past the
// data's end: the load refuses in words before anything is made.
TEST_F(AutoQuantTest, DebSizesThatCannotHoldRefused)
{
    struct Case {
        const char* key;
        const char* value;
        const char* words;
    };
    // The data stays at 60 bytes, so 4 planes (80 voxels) or a width of 6 (72) ask for more than
    // is there. 2147483647 is the largest signed 32-bit number and is taken as a size the file is
    // too short for; one more no longer fits and counts as damage.
    const Case cases[] = {
        {"[width - x]", "0", "a header field is damaged"}, {"[height - y]", "0", "a header field is damaged"},
        {"[depth - z]", "0", "a header field is damaged"}, {"[width - x]", "2147483647", "the file ends early"},
        {"[height - y]", "2147483647", "the file ends early"}, {"[depth - z]", "2147483647", "the file ends early"},
        {"[depth - z]", "4", "the file ends early"}, // one plane more than the data holds
        {"[width - x]", "6", "the file ends early"},
        {"[width - x]", "2147483648", "a header field is damaged"}, // past a 32-bit size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.value);
        DebVolume v;
        // set() changes the header alone. Assigning v.width would also lengthen the data, and the
        // two would agree again.
        v.set(c.key, c.value);
        const std::string path = v.write(dir);
        const LONG mark = handleMark();
        const Refusal r = loadCapturing(path);
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
        EXPECT_EQ(LoadAutoQuantPreview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8), -1);
    }
    // The widest row the core holds loads; one pixel more is refused even
    // with the data there.
    DebVolume widest;
    widest.width = 65535;
    widest.height = 1;
    widest.depth = 1;
    const LONG image = keep(load(widest.write(dir, "widest.deb")));
    ASSERT_GE(image, 0);
    // A row this long checks the far end: 65534 * 7 + 1 = 458739, stored as 243.
    EXPECT_EQ(pixelAt<uint8_t>(image, 0, 65534, 0), grayVoxel(65534, 0, 0));
    // The copy keeps height and depth at 1. Header and data both grow to 65536, so the sizes agree
    // and only the row's width is left to refuse.
    DebVolume wider = widest;
    wider.width = 65536;
    Refusal wide = loadCapturing(wider.write(dir, "wider.deb"));
    EXPECT_LT(wide.result, 0);
    EXPECT_NE(wide.words.find("wider.deb: a header field is damaged"), std::string::npos) << wide.words;

    // Voxels beyond what 64 bits count: the size quotient must not wrap.
    DebVolume huge;
    // Three sizes of 2^31 - 1 multiply to about 2^93. Unlike a single size at that limit, which is
    // reported as a short file, this one is expected to be reported as damage.
    for (const char* key : {"[width - x]", "[height - y]", "[depth - z]"})
        huge.set(key, "2147483647");
    const Refusal r = loadCapturing(huge.write(dir));
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("a header field is damaged"), std::string::npos) << r.words;
}

TEST_F(AutoQuantTest, DebMissingHeaderOrDataRefused)
{
    const DebVolume v;
    const std::string path = v.write(dir);
    std::remove((path + ".aqh").c_str());
    Refusal r = loadCapturing(path);
    EXPECT_LT(r.result, 0);
    // The words must name the header file, since the data file itself is there.
    EXPECT_NE(r.words.find(path + ".aqh: the header file cannot be opened"), std::string::npos) << r.words;
    // The reader told the user: the dispatcher adds nothing.
    EXPECT_EQ(r.words.find("<"), std::string::npos) << r.words;

    // The opposite case: a valid header whose data file does not exist.
    writeFile(dir + "/lonely.deb.aqh", v.headerText());
    r = loadCapturing(dir + "/lonely.deb");
    EXPECT_LT(r.result, 0);
}

// Planes 5 to 9 of 20 skip five planes; the first loaded frame is Z 0.
TEST_F(AutoQuantTest, DebPartialRangeSkipsPlanes)
{
    DebVolume v;
    v.depth = 20;
    const std::string path = v.write(dir);
    // The numbers are the first plane, counted from 0, and how many planes to take, not the last
    // one.
    const LONG image = keep(load(path, 5, 5));
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pixelAt<uint8_t>(image, i, 3, 2), grayVoxel(3, 2, 5 + i)) << i;
        // Pixels come from plane 5 + i, but the z tag counts from the first loaded frame, so plane
        // 5 has 0 and plane 9 has 2.0.
        EXPECT_DOUBLE_EQ(frameDouble(image, i, -880), 0.5 * i) << i;
    }
    // A range past the last plane is refused without a message.
    const Refusal r = loadCapturing(path, 18, 5);
    // Planes 18 and 19 exist, yet the request for five is refused as a whole and not cut down to
    // two.
    EXPECT_LT(r.result, 0);
}

// Step 2 over a range of 10 planes: 5 frames, one plane skipped between.
TEST_F(AutoQuantTest, DebStepTwoLoadsEveryOtherPlane)
{
    DebVolume v;
    v.depth = 12;
    const std::string path = v.write(dir);
    // Must be in place before the load: the -1, -1 below is what leaves the range to the dialog.
    // Planes 0 and 11 lie outside the range, so a wrong start or end would show.
    answerRange(1, 10, 2);
    const LONG image = keep(load(path, -1, -1));
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pixelAt<uint8_t>(image, i, 4, 3), grayVoxel(4, 3, 1 + 2 * i)) << i;
}

// A target takes the volume when it has as many frames (or more) as are
// loaded, and the right size and type; otherwise it is left as it was.
TEST_F(AutoQuantTest, DebTargetChecked)
{
    const DebVolume v;
    const std::string path = v.write(dir);
    struct Case {
        int width, height, frames, type;
        const char* words; // nullptr: accepted
    };
    const Case cases[] = {
        {5, 4, 3, IMC_GRAY, nullptr},
        {5, 4, 4, IMC_GRAY, nullptr},
        {5, 4, 2, IMC_GRAY, "does not match the sequence"},
        {6, 4, 3, IMC_GRAY, "does not match the sequence"},
        {5, 4, 3, IMC_GRAY16, "data format does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.frames << " " << c.type);
        const LONG target = keep(CorImgCreateEx(c.width, c.height, c.frames, c.type, 0));
        ASSERT_GE(target, 0);
        // First 0 with count -2 takes the whole volume, three planes here, so a target of two
        // frames is too small and one of four is accepted.
        const Refusal r = loadCapturing(path, 0, -2, target);
        if (!c.words) {
            // Success returns the target's own handle and not that of a new image.
            EXPECT_EQ(r.result, target) << r.words;
            EXPECT_EQ(pixelAt<uint8_t>(target, 2, 4, 3), grayVoxel(4, 3, 2));
            EXPECT_DOUBLE_EQ(frameDouble(target, 2, -880), 1.0);
        } else {
            EXPECT_LT(r.result, 0);
            EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
            EXPECT_EQ(frameCount(target), c.frames);
            LONG type = 0;
            EXPECT_EQ(CorImgControl(target, COR_CTL_TYPE, 0, 0, &type), 0); // still alive
            // The new target starts at zero and the volume's first voxel is 1, so a zero here
            // means no plane was copied in before the refusal.
            EXPECT_EQ(pixelAt<uint8_t>(target, 0, 0, 0), 0);
        }
    }
}

// A cancel frees the image the reader made and keeps a target.
TEST_F(AutoQuantTest, DebCancelFreesWhatItMade)
{
    const DebVolume v;
    // The target fits the volume exactly, so the load cannot be refused for its size or type
    // before the cancel comes.
    format_test::expectCancelLeavesNothing(v.write(dir), keep(CorImgCreateEx(5, 4, 3, IMC_GRAY, 0)));
    // A cancelled load must not be announced as a loaded file.
    EXPECT_TRUE(heard().loadedPaths.empty());
}

TEST_F(AutoQuantTest, DebPreviewDrawsTheChosenPlane)
{
    const DebVolume v;
    const std::string path = v.write(dir);
    const LONG mark = handleMark();
    EXPECT_EQ(LoadAutoQuantPreview(nullptr, path.c_str(), nullptr, 0, 0, 10, 8), 0);
    // Whatever image the preview reads its plane into has to be freed by the time it returns.
    EXPECT_EQ(imagesAliveAfter(mark), 0);
    EXPECT_EQ(LoadAutoQuantPreview(nullptr, (dir + "/none.deb").c_str(), nullptr, 0, 0, 10, 8), -1);
}

// ---- HDR

TEST_F(AutoQuantTest, HdrLoadsPlanesTagsAndCalibration)
{
    for (const int type : {IMC_GRAY, IMC_FLOAT}) {
        for (const bool big : {false, true}) {
            SCOPED_TRACE(testing::Message() << type << (big ? " big-endian" : " little-endian"));
            heard() = format_test::Heard {};
            // The plane files have the same names in all four combinations, so type and byte order
            // get a folder each; otherwise one pass would overwrite the last one's files.
            const std::string sub = dir + "/" + std::to_string(type) + (big ? "b" : "l");
            // The folder has to exist before write() puts the header and planes there.
            std::filesystem::create_directories(sub);
            HdrVolume v;
            v.type = type;
            v.bigEndian = big;
            const std::string path = v.write(sub);
            const LONG image = keep(load(path));
            ASSERT_GE(image, 0);
            EXPECT_EQ(imageType(image), type);
            ASSERT_EQ(frameCount(image), 4);
            for (int k = 0; k < 4; ++k) {
                if (type == IMC_GRAY) {
                    EXPECT_EQ(pixelAt<uint8_t>(image, k, 5, 2), grayVoxel(5, 2, k));
                } else {
                    EXPECT_EQ(pixelAt<float>(image, k, 5, 2), floatVoxel(5, 2, k));
                }
                // The header holds 32-bit floats: 0.2f widened to double is about 0.200000003,
                // hence the tolerance here and for 1.3 and 1.33. 600, 0.5 and 0.75 are exact and
                // compared as such.
                EXPECT_NEAR(frameDouble(image, k, -880), 0.2 * k, 1e-6);
                EXPECT_DOUBLE_EQ(frameDouble(image, k, -879), 600.0);
                EXPECT_NEAR(frameDouble(image, k, -877), 1.3, 1e-6);
                EXPECT_NEAR(frameDouble(image, k, -876), 1.33, 1e-6);
            }
            EXPECT_EQ(heard().calibrationsOffered, 1);
            const Calibration cal = calibrationOf(image);
            ASSERT_TRUE(cal.present);
            EXPECT_EQ(cal.unit, "um");
            EXPECT_EQ(cal.name, "cells.0.tif.hdr");
            EXPECT_DOUBLE_EQ(cal.width, 0.5);
            EXPECT_DOUBLE_EQ(cal.height, 0.75);
            ASSERT_FALSE(heard().loadedPaths.empty());
            EXPECT_EQ(heard().loadedPaths.back(), path);
            ImageInfoRecord info {};
            ASSERT_EQ(GetAutoQuantHdrFileInfo(mainWindow(), path.c_str(), &info), 1);
            EXPECT_EQ(info.imageClass, type);
            EXPECT_EQ(info.bits, type == IMC_FLOAT ? 32 : 8);
            EXPECT_EQ(info.frameCount, 4);
            EXPECT_EQ(info.width, 6);
            EXPECT_EQ(info.height, 3);
            EXPECT_EQ(info.resX, 3780);
            // Expected for float planes too, not only for 8-bit ones.
            EXPECT_EQ(info.rangeMax, 255.0);
            EXPECT_EQ(IsAutoQuantHdrMultiFrame(path.c_str()), 1);
            EXPECT_EQ(StdFileLoadSelection()->TotalImages, 4);
            EXPECT_EQ(LoadAutoQuantHdrPreview(mainWindow(), path.c_str(), nullptr, 0, 0, 12, 6), 0);
        }
    }
}

// Plane files are named from the file's name alone: dots in the folder
// and in the stem stay as they are.
TEST_F(AutoQuantTest, HdrPlaneNamesFromTheFileName)
{
    // Cutting at the first dot of the path would stop inside this folder's name, and cutting at
    // the first dot of the file name inside the stem "a.b".
    const std::string sub = dir + "/v1.2";
    std::filesystem::create_directories(sub);
    HdrVolume v;
    // Twelve planes reach two-digit numbers, which are written without padding: plane 10 is
    // a.b.10.tif.
    v.planes = 12;
    const std::string path = v.write(sub, "a.b");
    const LONG image = keep(load(path, 10, 2));
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 2);
    // Plane 10 gives 311, stored as 55, and plane 11 gives 340, stored as 84, so mixed-up files
    // would be noticed.
    EXPECT_EQ(pixelAt<uint8_t>(image, 0, 1, 1), grayVoxel(1, 1, 10));
    EXPECT_EQ(pixelAt<uint8_t>(image, 1, 1, 1), grayVoxel(1, 1, 11));
}

TEST_F(AutoQuantTest, HdrRangeAndStep)
{
    HdrVolume v;
    v.planes = 20;
    const std::string path = v.write(dir);
    const LONG partial = keep(load(path, 5, 5));
    ASSERT_GE(partial, 0);
    ASSERT_EQ(frameCount(partial), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pixelAt<uint8_t>(partial, i, 1, 1), grayVoxel(1, 1, 5 + i)) << i;
        // As with DEB volumes, the z tag starts again at 0 for the first loaded plane, here plane
        // 5.
        EXPECT_NEAR(frameDouble(partial, i, -880), 0.2 * i, 1e-6) << i;
    }
    // Start 2, span 10, step 2: planes 2, 4, 6, 8 and 10.
    answerRange(2, 10, 2);
    const LONG stepped = keep(load(path, -1, -1));
    ASSERT_GE(stepped, 0);
    ASSERT_EQ(frameCount(stepped), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pixelAt<uint8_t>(stepped, i, 2, 0), grayVoxel(2, 0, 2 + 2 * i)) << i;
}

TEST_F(AutoQuantTest, HdrTargetTakesPlanesOnlyWhenAllRead)
{
    HdrVolume v;
    const std::string path = v.write(dir);
    const LONG exact = keep(CorImgCreateEx(6, 3, 4, IMC_GRAY, 0));
    Refusal r = loadCapturing(path, 0, -2, exact);
    EXPECT_EQ(r.result, exact) << r.words;
    EXPECT_EQ(frameCount(exact), 4);
    EXPECT_EQ(pixelAt<uint8_t>(exact, 3, 5, 2), grayVoxel(5, 2, 3));

    // One frame fewer than the header's four planes is enough to be refused.
    const LONG few = keep(CorImgCreateEx(6, 3, 3, IMC_GRAY, 0));
    r = loadCapturing(path, 0, -2, few);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("does not match the sequence"), std::string::npos) << r.words;
    // Size and frame count fit here, so only the pixel type can be the reason for the refusal.
    const LONG other = keep(CorImgCreateEx(6, 3, 4, IMC_FLOAT, 0));
    r = loadCapturing(path, 0, -2, other);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("data format does not match"), std::string::npos) << r.words;

    // A plane missing half way: the target keeps its pixels, what the
    // reader made is freed.
    const std::string sub = dir + "/gap";
    std::filesystem::create_directories(sub);
    // The header still counts four planes, but cells.2.tif is not written, so planes 0 and 1 can
    // be read before the load fails.
    const std::string gap = v.write(sub, "cells", 2);
    const LONG target = keep(CorImgCreateEx(6, 3, 4, IMC_GRAY, 0));
    // Taken after the target is created, so the target itself is not counted among the images left
    // over.
    const LONG mark = handleMark();
    r = loadCapturing(gap, 0, -2, target);
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("cells.2.tif"), std::string::npos) << r.words;
    // Plane 0 holds 62 at this pixel. A zero shows that the planes read before the gap were not
    // put into the target.
    EXPECT_EQ(pixelAt<uint8_t>(target, 0, 5, 2), 0);
    EXPECT_EQ(frameCount(target), 4);
    EXPECT_EQ(imagesAliveAfter(mark), 0);
    // The same gap without a target: the image the reader made for itself must be freed as well.
    r = loadCapturing(gap);
    EXPECT_LT(r.result, 0);
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// Headers the reader refuses, each with its words and no image: the check
// value, the name's dots, sizes at 0, at their largest and beyond, a short
// header, planes of another size or type than the header says.
TEST_F(AutoQuantTest, HdrDamagedHeadersRefused)
{
    // `change` alters the header only. `name` is the file that is loaded; `words` must appear in
    // what the user is told.
    struct Case {
        const char* what;
        std::function<void(HdrVolume&)> change;
        const char* name;
        const char* words;
    };
    const Case cases[] = {
        {"check 9.5", [](HdrVolume& v) { v.check = 9.5f; }, "cells.0.tif.hdr", "not supported by this file format"},
        {"check 0", [](HdrVolume& v) { v.check = 0; }, "cells.0.tif.hdr", "not supported by this file format"},
        {"one dot", [](HdrVolume&) {}, "a.hdr", "a header field is damaged"},
        {"two dots", [](HdrVolume&) {}, "a.tif.hdr", "a header field is damaged"},
        {"width 0", [](HdrVolume& v) { v.fields[136] = 0; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"height 0.5", [](HdrVolume& v) { v.fields[140] = 0.5f; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"planes 0", [](HdrVolume& v) { v.fields[144] = 0; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"planes -3", [](HdrVolume& v) { v.fields[144] = -3; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"width NaN", [](HdrVolume& v) { v.fields[136] = NAN; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"width 65536", [](HdrVolume& v) { v.fields[136] = 65536; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"height 1e30", [](HdrVolume& v) { v.fields[140] = 1e30f; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"planes 3e9", [](HdrVolume& v) { v.fields[144] = 3e9f; }, "cells.0.tif.hdr", "a header field is damaged"},
        {"65535 x 65535 x 2^31",
            [](HdrVolume& v) {
                v.fields[136] = 65535;
                v.fields[140] = 65535;
                // The largest float below 2^31. Each of the three sizes is acceptable alone, but
                // together they ask for nearly 2^63 voxels, so the refusal is about memory and not
                // about a damaged field.
                v.fields[144] = 2147483520.0f;
            },
            "cells.0.tif.hdr", "not enough memory"},
        {"planes past the files", [](HdrVolume& v) { v.fields[144] = 6; }, "cells.0.tif.hdr", "cells.4.tif"},
        {"planes wider", [](HdrVolume& v) { v.fields[136] = 7; }, "cells.0.tif.hdr", "does not match the sequence"},
        {"planes float", [](HdrVolume& v) { v.fields[148] = 0; }, "cells.0.tif.hdr", "data format does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's index in the table names its folder. This relies on `c` being a reference
        // into `cases`; a copy would have an unrelated address.
        const std::string sub = dir + "/" + std::to_string(&c - cases);
        std::filesystem::create_directories(sub);
        HdrVolume v;
        // A sound set comes first: a header and four 8-bit planes of 6 x 3. The changed header
        // then replaces it while the planes stay, so "planes wider" and "planes float" really
        // contradict their files.
        std::string path = v.write(sub);
        if (std::string(c.name) != "cells.0.tif.hdr") {
            // For the names with too few dots, the header goes under the bad name, beside the
            // sound one.
            path = sub + "/" + c.name;
        }
        HdrVolume changed = v;
        c.change(changed);
        // Only the header bytes are written here; calling write() on `changed` would make matching
        // planes and undo the contradiction.
        writeFile(path, changed.headerBytes());
        const LONG mark = handleMark();
        const Refusal r = loadCapturing(path);
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        // The reader told the user; the dispatcher adds nothing.
        EXPECT_EQ(r.words.find("Cannot open " + path + " <"), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
    }
    // Shorter than its 220 bytes, or not there.
    writeFile(dir + "/short.0.tif.hdr", HdrVolume().headerBytes().substr(0, 219));
    // No planes lie beside this header, so the words checked below must come from its length and
    // not from a missing plane.
    Refusal r = loadCapturing(dir + "/short.0.tif.hdr");
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("a header field is damaged"), std::string::npos) << r.words;
    // The capture spans the information call on the missing file and the preview of the short one;
    // only the words about the missing file are checked.
    testing::internal::CaptureStderr();
    ImageInfoRecord info {};
    EXPECT_EQ(GetAutoQuantHdrFileInfo(mainWindow(), (dir + "/none.0.tif.hdr").c_str(), &info), 0);
    EXPECT_EQ(LoadAutoQuantHdrPreview(mainWindow(), (dir + "/short.0.tif.hdr").c_str(), nullptr, 0, 0, 8, 8), -1);
    const std::string words = testing::internal::GetCapturedStderr();
    EXPECT_NE(words.find("none.0.tif.hdr: the file cannot be opened"), std::string::npos) << words;
    EXPECT_EQ(IsAutoQuantHdrMultiFrame((dir + "/short.0.tif.hdr").c_str()), 0);
}

TEST_F(AutoQuantTest, HdrCancelFreesWhatItMade)
{
    HdrVolume v;
    // No target is passed here, unlike in the DEB test, so this covers only the image the reader
    // makes itself.
    format_test::expectCancelLeavesNothing(v.write(dir));
}

// ---- macros: the commands a user's macro calls, run by the program headless

std::string quoted(const std::string& text)
{
    // The text goes in unchanged, so it must not contain a double quote.
    return "\"" + text + "\"";
}

TEST_F(AutoQuantTest, MacroLoadsDeb)
{
    const std::string path = DebVolume().write(dir);
    DebVolume damaged;
    damaged.drop("[refractive index]");
    const std::string bad = damaged.write(dir, "bad.deb");
    // Appended to the bodies that should load. Its own Print accounts for the second word expected
    // there, "0", after the "+" for the loaded image's number.
    const std::string save = " Print VtWsSaveAs(" + quoted(dir + "/out.tif") + ", \"tif\")\r\n";
    // After the macro body come whether it runs to its end, the words it prints, the words of the
    // error, and the planes expected in the result. A missing argument stops the macro, while a
    // file that cannot be read lets it go on and print -1.
    const std::vector<format_test::BodyCase> cases = {
        {"load", " Print VtWsLoad(" + quoted(path) + ", \"deb\")\r\n" + save, true, {"+", "0"}, "", {0, 1, 2}},
        {"format from the file", " Print VtWsLoad(" + quoted(path) + ", \"\")\r\n" + save, true, {"+", "0"}, "",
            {0, 1, 2}},
        {"too few arguments", " Print VtWsLoad(" + quoted(path) + ")\r\n", false, {}, "Argument not optional", {}},
        {"no such file", " Print VtWsLoad(" + quoted(dir + "/none.deb") + ", \"deb\")\r\n", true, {"-1"},
            "none.deb.aqh: the header file cannot be opened", {}},
        {"a number for the path", " Print VtWsLoad(5, \"deb\")\r\n", true, {"-1"}, "cannot be opened", {}},
        {"damaged header", " Print VtWsLoad(" + quoted(bad) + ", \"deb\")\r\n", true, {"-1"},
            "bad.deb: a header field is damaged", {}},
        {"another format's reader", " Print VtWsLoad(" + quoted(path) + ", \"pic\")\r\n", true, {"-1"},
            "a header field is damaged", {}},
    };
    // The last arguments describe the saved planes: their voxel values and their size of 5 x 4.
    format_test::runBodyCases(dir, cases, grayVoxel, 5, 4);
}

// A range of planes opened from a macro (VtSeqOpen: path, format, first,
// count), as the open dialog records it.
TEST_F(AutoQuantTest, MacroOpensRanges)
{
    // Both volumes can share the folder, because cells.deb and cells.0.tif.hdr do not clash.
    const std::string deb = DebVolume().write(dir);
    const std::string hdr = HdrVolume().write(dir);
    const std::string save = " Print VtWsSaveAs(" + quoted(dir + "/out.tif") + ", \"tif\")\r\n";
    // The first plane counts from 0, so 1, 2 means planes 1 and 2. Asking for five from plane 2 of
    // three fails with -7, not with the -1 that VtWsLoad prints for a failed load.
    format_test::runBodyCases(dir,
        {
            {"planes 1-2", " Print VtSeqOpen(" + quoted(deb) + ", \"deb\", 1, 2)\r\n" + save, true, {"+", "0"}, "",
                {1, 2}},
            {"past the end", " Print VtSeqOpen(" + quoted(deb) + ", \"deb\", 2, 5)\r\n", true, {"-7"}, "", {}},
            {"too few arguments", " Print VtSeqOpen(" + quoted(deb) + ", \"deb\", 1)\r\n", false, {},
                "Argument not optional", {}},
        },
        grayVoxel, 5, 4);
    // A separate run, because these planes are 6 x 3 and the size is given once for the whole
    // table.
    format_test::runBodyCases(dir,
        {{"planes 2-3", " Print VtSeqOpen(" + quoted(hdr) + ", \"hdr\", 2, 2)\r\n" + save, true, {"+", "0"}, "",
            {2, 3}}},
        grayVoxel, 6, 3);
}

TEST_F(AutoQuantTest, MacroLoadsHdr)
{
    const std::string path = HdrVolume().write(dir);
    HdrVolume damaged;
    damaged.check = 9.5f;
    // The damaged volume has the same file names as the good one and would overwrite its header in
    // a shared folder.
    const std::string badDir = dir + "/bad";
    std::filesystem::create_directories(badDir);
    const std::string bad = damaged.write(badDir);
    const std::string save = " Print VtWsSaveAs(" + quoted(dir + "/out.tif") + ", \"tif\")\r\n";
    const std::vector<format_test::BodyCase> cases = {
        {"load", " Print VtWsLoad(" + quoted(path) + ", \"hdr\")\r\n" + save, true, {"+", "0"}, "", {0, 1, 2, 3}},
        {"too few arguments", " Print VtWsLoad(" + quoted(path) + ")\r\n", false, {}, "Argument not optional", {}},
        {"no such file", " Print VtWsLoad(" + quoted(dir + "/none.0.tif.hdr") + ", \"hdr\")\r\n", true, {"-1"},
            "none.0.tif.hdr", {}},
        {"not an HDR header", " Print VtWsLoad(" + quoted(bad) + ", \"hdr\")\r\n", true, {"-1"},
            "not supported by this file format", {}},
    };
    format_test::runBodyCases(dir, cases, grayVoxel, 6, 3);
}

} // namespace autoquant_test

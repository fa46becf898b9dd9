// Copying image and frame properties, configuration records and filling a
// record from "name=value" text.
#include "vtutil32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Owns one test image, 8 by 4 with one frame unless told otherwise, and frees it when the test's
// scope ends. Pass the handle to the library calls, not the Image itself: a copied Image would
// free the same handle a second time.
struct Image {
    CORIMG handle;
    Image(int type, int frames = 1)
        : handle(CorImgCreateEx(8, 4, frames, type, 0))
    {
    }
    ~Image() { CorImgFree(handle); }
};

// Reads one text property. The buffer starts as an empty string, so a query that writes nothing
// comes back as "".
std::string text(CORIMG image, int code)
{
    char buffer[COR_MAX_TEXT] = "";
    CorImgControl(image, code, 0, sizeof buffer, buffer);
    return buffer;
}

} // namespace

TEST(ImageProperties, GreyToColourCopiesOnlyTheSpatialCalibration)
{
    Image grey(IMC_GRAY), colour(IMC_RGB);
    OPXCAL spatial = OpxCalCreateSpatial();
    OPXCAL intensity = OpxCalCreateIntensity();
    // Only the grey image is given calibrations. The checks further down compare handles, so a
    // copied property has to be the very same calibration object and not an equal one.
    OpxCalSetSpatial(grey.handle, spatial);
    OpxCalSetIntensity(grey.handle, intensity);
    COR_DISPLAY_RANGE range {10, 200, 0, 0, 0, 255};
    CorImgControl(grey.handle, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    // The colour image's own range is read before the copy, because the test asks that it stay as
    // it was, whatever its default is.
    COR_DISPLAY_RANGE before {};
    CorImgControl(colour.handle, COR_CTL_DISPLAY_RANGE, 0, 0, &before);

    // The non-zero result does not mean that nothing was copied: the spatial calibration has
    // arrived all the same. TRUE asks for the intensity calibration too, yet a colour target gets
    // none from a grey source.
    EXPECT_NE(KsCopyImageProperties(colour.handle, grey.handle, TRUE), 0); // no colour profile
    EXPECT_EQ(OpxCalGetSpatial(colour.handle), spatial);
    EXPECT_EQ(OpxCalGetIntensity(colour.handle), nullptr);
    COR_DISPLAY_RANGE after {};
    CorImgControl(colour.handle, COR_CTL_DISPLAY_RANGE, 0, 0, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);

    // Same type: intensity calibration only when asked; the display range always.
    Image grey2(IMC_GRAY), grey3(IMC_GRAY);
    // The last argument is the only difference between these two calls, so it alone decides
    // whether the intensity calibration goes over.
    KsCopyImageProperties(grey2.handle, grey.handle, FALSE);
    EXPECT_EQ(OpxCalGetIntensity(grey2.handle), nullptr);
    KsCopyImageProperties(grey3.handle, grey.handle, TRUE);
    EXPECT_EQ(OpxCalGetIntensity(grey3.handle), intensity);
    CorImgControl(grey3.handle, COR_CTL_DISPLAY_RANGE, 0, 0, &after);
    EXPECT_EQ(after.low, 10);
    EXPECT_EQ(after.high, 200);
    OpxCalFreeSpatial(spatial);
    OpxCalFreeIntensity(intensity);
}

TEST(ImageProperties, TextsDateAndTagsWithLabels)
{
    Image source(IMC_GRAY), target(IMC_GRAY);
    CorImgControl(source.handle, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>("cells"));
    CorImgControl(source.handle, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("x")); // too short to copy
    // The target gets a title of its own first, so a skipped copy shows as "kept" and an
    // overwritten or emptied title fails the check.
    CorImgControl(target.handle, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("kept"));
    const FILETIME when {0x12345678, 0x01D00000};
    CorImgControl(source.handle, COR_CTL_SET_DATE, 2, 0, const_cast<FILETIME*>(&when));
    // The bytes count up and wrap at 256, so record[256] is 0 and record[415] is 159. A copy that
    // is cut short or shifted then differs from the record.
    BYTE record[416];
    for (int i = 0; i < 416; ++i)
        record[i] = static_cast<BYTE>(i);
    CorImgSetData(source.handle, record, sizeof record, -550);

    KsCopyImageProperties(target.handle, source.handle, FALSE);
    // The comment arrives with a label in front, so the target's text is not equal to the source's
    // "cells".
    EXPECT_EQ(text(target.handle, COR_CTL_COMMENT), "Description: cells");
    EXPECT_EQ(text(target.handle, COR_CTL_TITLE), "kept");
    FILETIME got {};
    ASSERT_EQ(CorImgControl(target.handle, COR_CTL_DATE, 2, 0, &got), 0);
    EXPECT_EQ(got.dwLowDateTime, when.dwLowDateTime);
    BYTE copied[416] = {};
    ASSERT_EQ(CorImgGetData(target.handle, -550, copied), 0);
    EXPECT_EQ(std::memcmp(copied, record, sizeof record), 0);
    // This tag was never set on the source. Only the result code matters here, so no place for a
    // size is given.
    EXPECT_NE(CorImgGetDataSize(target.handle, -868, nullptr), 0); // absent stays absent
}

TEST(ImageProperties, FrameTagsTextsAndOwnColourTable)
{
    // Frame 1 of two goes to frame 2 of three, counted from 0. With different indices, a mix-up of
    // source and target frame cannot pass unnoticed.
    Image source(IMC_GRAY, 2), target(IMC_GRAY, 3);
    const double emission = 520.0, stageX = 1.5;
    CorImgSetFrameData(source.handle, &emission, 8, -879, 1);
    CorImgSetFrameData(source.handle, &stageX, 8, -882, 1);
    // A text block larger than its text goes over as text plus terminator.
    char name[32] = "GFP";
    CorImgSetFrameData(source.handle, name, sizeof name, -878, 1);
    // The tag's data is the pointer itself, hence the address and size of the variable in the call
    // below. The frame then owns the table, so it is allocated with CorImgAlloc and the test never
    // frees it.
    auto* table = static_cast<BYTE*>(CorImgAlloc(COR_MEM_FIXED, 768));
    // Three equal bytes for each entry: 0, 0, 0, 1, 1, 1 and so on up to 767 / 3 = 255.
    for (int i = 0; i < 768; ++i)
        table[i] = static_cast<BYTE>(i / 3);
    CorImgSetFrameData(source.handle, &table, sizeof table, COR_TAG_LUT_PTR, 1);
    const FILETIME when {42, 7};
    CorImgControl(source.handle, COR_CTL_SET_FRAME_DATE, 2, 1, const_cast<FILETIME*>(&when));

    EXPECT_EQ(KsCopyFrameProperties(target.handle, 2, source.handle, 1), 0);
    double value = 0;
    ASSERT_EQ(CorImgGetFrameData(target.handle, -879, 2, &value), 0);
    EXPECT_EQ(value, 520.0);
    ASSERT_EQ(CorImgGetFrameData(target.handle, -882, 2, &value), 0);
    EXPECT_EQ(value, 1.5);
    LONG size = 0;
    ASSERT_EQ(CorImgGetFrameDataSize(target.handle, -878, 2, &size), 0);
    // Stored as 32 bytes, copied as 4: the three letters of "GFP" and the terminator.
    EXPECT_EQ(size, 4);
    FILETIME got {};
    ASSERT_EQ(CorImgControl(target.handle, COR_CTL_FRAME_DATE, 2, 2, &got), 0);
    EXPECT_EQ(got.dwLowDateTime, 42u);

    BYTE* copy = nullptr;
    ASSERT_EQ(CorImgGetFrameData(target.handle, COR_TAG_LUT_PTR, 2, &copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, table); // its own table, freed with its own frame
    EXPECT_EQ(std::memcmp(copy, table, 768), 0);
    // The tag holds an address, which means something only inside this process, so the copy has to
    // carry the process-local mark as well.
    EXPECT_EQ(CorImgIsProcessLocalTag(target.handle, COR_TAG_LUT_PTR, 2), 1);
    EXPECT_NE(CorImgGetFrameDataSize(target.handle, -879, 0, &size), 0); // other frames untouched
}

TEST(ConfigurationRecords, CreateGetSetDestroy)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtCnfTestWindow";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(
        0, "VtCnfTestWindow", "Tool", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    LPCSTR name = "ToolCnf";
    // A window without a record and a null window both answer with null.
    EXPECT_EQ(GetCnf(window, &name), nullptr);
    EXPECT_EQ(GetCnf(nullptr, &name), nullptr);
    auto* record = static_cast<BYTE*>(CreateCnf(window, &name, 64));
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(record[i], 0);
    // CreateCnf with a window attaches the record at once; no SetCnf is needed before GetCnf finds
    // it.
    EXPECT_EQ(GetCnf(window, &name), record);
    EXPECT_EQ(SetCnf(nullptr, &name, record), FALSE);
    DestroyCnf(window, &name);
    EXPECT_EQ(GetCnf(window, &name), nullptr);

    // Without a window the record belongs to nobody until SetCnf attaches it. From then on
    // DestroyCnf removes it through the window, which must therefore still exist at that point.
    void* loose = CreateCnf(nullptr, &name, 16);
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(SetCnf(window, &name, loose), FALSE);
    EXPECT_EQ(GetCnf(window, &name), loose);
    DestroyCnf(window, &name);
    DestroyWindow(window);
}

TEST(FillStructure, IntegersByNameWithoutRegardToCase)
{
    LONG fields[9] = {};
    // The layout lists the fields in memory order as type, count and name. Copies is the fifth
    // entry, after four l1 fields, and so lands in fields[4]. In the values both a comma and a
    // space separate the pairs, and a name missing from the layout is passed over.
    fillStructureFromString(fields,
        "l1,Top;l1,Left;l1,Width;l1,Height;d1,Copies;d1,Distort;d1,Smooth;d1,FitToPage;d1,Center",
        "copies=3,Left=5 Unknown=9");
    EXPECT_EQ(fields[1], 5);
    EXPECT_EQ(fields[4], 3);
    EXPECT_EQ(fields[0], 0);
    EXPECT_EQ(fields[2], 0);
}

TEST(FillStructure, TextFieldIsCutToItsSizeAndTerminated)
{
#pragma pack(push, 1)
    // Packed, so that the number follows the eight text bytes directly, as the layout string
    // describes it; one byte too many would damage it.
    struct Record {
        char name[8];
        LONG after;
    } record;
#pragma pack(pop)
    // The filler is not zero, so a missing terminator cannot be hidden by a zero that was there
    // already.
    std::memset(&record, 0x55, sizeof record);
    record.after = 1234;
    EXPECT_EQ(fillStructureFromString(&record, "s8,Name;l1,After", "Name=ALongerName"), 1);
    // The size of 8 includes the terminator, which leaves seven letters of "ALongerName".
    EXPECT_STREQ(record.name, "ALonger");
    EXPECT_EQ(record.after, 1234); // the next field is untouched
    fillStructureFromString(&record, "s8,Name;l1,After", "Name=ab,After=-7");
    EXPECT_STREQ(record.name, "ab");
    EXPECT_EQ(record.after, -7);
}

// The type conversion menu commands driven as the user drives them: the
// dialog each source asks for, answered by clicks and typed values; the
// converter chosen (seen in the samples, against numpy or the conversion
// library called directly), the statement recorded, the settings written;
// the colour reduction's checks and its index arithmetic; cancels and
// failures that leave nothing behind.
#include "convdialog_fixture.h"

#include "corcnv.h"

#include <memory>

namespace convtest {
namespace dialogtest {
namespace {

// Dialog ids.
constexpr int kIn12Low = 201, kIn12High = 202, kOutLow = 203, kOutHigh = 204, kIn16Low = 205, kIn16High = 206;
constexpr int kOptimise = 209, kCopyBox = 1011;
constexpr int kShift = 1013, kCopy = 1014, kMultiply = 1015;
constexpr int kMColor = 99, kMedian = 100, kPseudo = 101;
constexpr int kColours = 106, kStart = 107, kEnd = 108, kColoursSpin = 109, kStartSpin = 110, kEndSpin = 111;

const std::vector<int> k12Bit = {0, 50, 100, 101, 500, 1000, 2048, 2999, 3000, 3001, 4095, 4000, 7, 1500, 2500, 3500};

std::vector<int> k16Bit()
{
    std::vector<int> v;
    for (int x = 0; x < 16; ++x)
        v.push_back(x * 4000 + (x % 3) * 11);
    return v;
}

const auto kOk = [](HWND d) { clickButton(d, IDOK); };
const auto kCancel = [](HWND d) { clickButton(d, IDCANCEL); };

using ConversionDialog = ConversionDialogTool;

struct RangeCase {
    const char* name;
    int source;
    int code;
    int storedMethod; // -1: none stored
    std::function<void(HWND)> respond;
    int result; // 0 a new image, else the code
    std::string statement;
    std::string numpy; // over the samples `a`; "" for the library's answer
    int libraryCode;   // the library call that must give the same samples
    int writtenMethod; // ConversionType afterwards (-12345 none)
};

// 12-bit and 16-bit sources to grey and to 12-bit: full ranges go through
// the library with the method, a narrowed range through the user-range
// converter, the copy box through the library's copy, whatever the ranges.
TEST_F(ConversionDialog, RangeDialogsChooseTheConverterAndTheStatement)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    const auto type = [](std::vector<std::pair<int, double>> values) {
        return [values](HWND d) {
            for (const auto& [id, v] : values)
                typeNumber(d, id, v);
            clickButton(d, IDOK);
        };
    };
    const std::vector<RangeCase> cases = {
        {"12-bit, full ranges, multiply", IMC_GRAY12, 1, -1, kOk, 0,
            "VtWsConvertImage(IMC_GRAY, CONV_SCALE, 0, 0, 0, 0)", "", IMC_GRAY | CORCNV_SCALE, 2048},
        {"12-bit, input 100-3000", IMC_GRAY12, 1, -1, type({{kIn12Low, 100}, {kIn12High, 3000}}), 0,
            "VtWsConvertImage(IMC_GRAY, CONV_USER, 100, 3000, 0, 255)", "(np.clip(a, 100, 3000) - 100) * 255 // 2900",
            0, 2048},
        {"12-bit, output 10-200", IMC_GRAY12, 5, -1, type({{kOutLow, 10}, {kOutHigh, 200}}), 0,
            "VtWsConvertImage(IMC_GRAY, CONV_USER, 0, 4095, 10, 200)", "10 + a * 190 // 4095", 0, 2048},
        {"12-bit, bit shift stored", IMC_GRAY12, 1, 0, kOk, 0, "VtWsConvertImage(IMC_GRAY, CONV_SHIFT, 0, 0, 0, 0)",
            "a >> 4", 0, 0},
        {"12-bit, range typed then copy box", IMC_GRAY12, 1, -1,
            [](HWND d) {
                typeNumber(d, kIn12Low, 100);
                clickButton(d, kCopyBox);
                clickButton(d, IDOK);
            },
            0, "VtWsConvertImage(IMC_GRAY, CONV_DIRECT, 0, 0, 0, 0)", "", IMC_GRAY | CORCNV_DIRECT, 1024},
        {"12-bit, cancelled", IMC_GRAY12, 1, 0, kCancel, -1, "", "", 0, 0},
        {"16-bit to grey, input 1000-20000", IMC_GRAY16, 1, -1, type({{kIn16Low, 1000}, {kIn16High, 20000}}), 0,
            "VtWsConvertImage(IMC_GRAY, CONV_USER, 1000, 20000, 0, 255)",
            "(np.clip(a, 1000, 20000) - 1000) * 255 // 19000", 0, 2048},
        {"16-bit to 12-bit, input 1000-20000", IMC_GRAY16, 9, -1, type({{kIn16Low, 1000}, {kIn16High, 20000}}), 0,
            "VtWsConvertImage(IMC_GRAY12, CONV_USER, 1000, 20000, 0, 4095)",
            "(np.clip(a, 1000, 20000) - 1000) * 4095 // 19000", 0, 2048},
        {"16-bit to 12-bit, output narrowed", IMC_GRAY16, 12, -1, type({{kIn12High, 2000}}), 0,
            "VtWsConvertImage(IMC_GRAY12, CONV_USER, 0, 65535, 0, 2000)", "a * 2000 // 65535", 0, 2048},
        {"16-bit to 12-bit, ranges changed then copy box", IMC_GRAY16, 9, -1,
            [](HWND d) {
                typeNumber(d, kIn16Low, 1000);
                typeNumber(d, kIn12High, 2000);
                clickButton(d, kCopyBox);
                clickButton(d, IDOK);
            },
            0, "VtWsConvertImage(IMC_GRAY12, CONV_DIRECT, 0, 0, 0, 0)", "", IMC_GRAY12 | CORCNV_DIRECT, 1024},
        {"16-bit to 12-bit, full ranges, bit shift stored", IMC_GRAY16, 9, 0, kOk, 0,
            "VtWsConvertImage(IMC_GRAY12, CONV_SHIFT, 0, 0, 0, 0)", "a >> 4", 0, 0},
    };
    std::vector<std::pair<std::vector<int>, std::string>> questions;
    for (const RangeCase& c : cases)
        if (!c.numpy.empty())
            questions.emplace_back(c.source == IMC_GRAY12 ? k12Bit : k16Bit(), c.numpy);
    const auto answers = oracle(questions);
    ASSERT_EQ(answers.size(), questions.size());
    size_t next = 0;
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        e->remembered() = {};
        WritePrivateProfileString("CONVERSNLIB", nullptr, nullptr, ini.c_str());
        if (c.storedMethod >= 0)
            setSetting("ConversionType", c.storedMethod);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        const CORIMG source = openImage(c.source, c.source == IMC_GRAY12 ? k12Bit : k16Bit());
        // The dialog starts from the display range: the whole range here.
        COR_DISPLAY_RANGE whole {0, WORD(c.source == IMC_GRAY12 ? 4095 : 65535), 0, 0, 0, 255};
        ASSERT_EQ(CorImgControl(source, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &whole), 0);
        answer({c.respond});
        const CORIMG result = menuCommand(c.code);
        if (c.result != 0) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(RecordedText(), "");
            EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
        } else {
            ASSERT_GE(result, 0);
            EXPECT_EQ(RecordedText(), statement(c.statement));
            if (!c.numpy.empty()) {
                EXPECT_EQ(samplesOf(result), answers[next++]);
            }
            if (c.libraryCode) {
                EXPECT_EQ(samplesOf(result), library(source, c.libraryCode));
            }
        }
        EXPECT_EQ(setting("ConversionType"), c.storedMethod >= 0 && c.result != 0 ? c.storedMethod : c.writtenMethod);
        CloseAllImages();
    }
}

// The colour, floating point and duplicate targets: the dialog each source
// asks for (or none), the statement of the table, and the samples (numpy
// for a user range, else the library called directly with the same code).
TEST_F(ConversionDialog, ColourFloatAndDuplicateTargetsRecordTheirStatements)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    struct Case {
        const char* name;
        int source;
        std::vector<int> samples;
        int code;
        const char* dialog; // caption of the one dialog shown, "" none
        std::function<void(HWND)> respond;
        std::string statement;
        std::string numpy;
        int libraryCode;
    };
    const std::vector<int> rgb = {0, 10, 20, 100, 150, 200, 250, 255, 1};
    const std::vector<int> rgb48 = {0, 1000, 2000, 20000, 30000, 40000, 50000, 60000, 65535};
    const std::vector<int> rgb36 = {0, 100, 200, 1000, 2000, 3000, 4000, 4095, 1};
    const auto pick = [](int id) {
        return [id](HWND d) {
            clickButton(d, id);
            clickButton(d, IDOK);
        };
    };
    const std::vector<Case> cases = {
        {"grey to colour", IMC_GRAY, {0, 9, 255}, 3, "", kOk, "VtWsConvertImage(IMC_RGB, CONV_SCALE, 0, 0, 0, 0)", "",
            IMC_RGB | CORCNV_SCALE},
        {"RGB48 to colour through a range", IMC_RGB48, rgb48, 7, "16ビット範囲の選択",
            [](HWND d) {
                typeNumber(d, kIn16Low, 2000);
                typeNumber(d, kIn16High, 50000);
                clickButton(d, IDOK);
            },
            "VtWsConvertImage(IMC_RGB, CONV_USER, 2000, 50000, 0, 255)",
            "(np.clip(a, 2000, 50000) - 2000) * 255 // 48000", 0},
        {"RGB36 to colour copied", IMC_RGB36, rgb36, 3, "12ビット範囲の選択", pick(kCopyBox),
            "VtWsConvertImage(IMC_RGB, CONV_DIRECT, 0, 0, 0, 0)", "", IMC_RGB | CORCNV_DIRECT},
        {"floating point", IMC_GRAY, {0, 9, 255}, 10, "", kOk, "VtWsConvertImage(IMC_FLOAT, CONV_SCALE, 0, 0, 0, 0)",
            "", 0},
        {"colour to RGB36 by shift", IMC_RGB, rgb, 15, "スケーリング方法", pick(kShift),
            "VtWsConvertImage(IMC_RGB36, CONV_SHIFT, 0, 0, 0, 0)", "", IMC_RGB36},
        {"RGB48 to RGB36 through a range", IMC_RGB48, rgb48, 17, "16ビットから12ビットへの範囲の選択",
            [](HWND d) {
                typeNumber(d, kIn16High, 40000);
                clickButton(d, IDOK);
            },
            "VtWsConvertImage(IMC_RGB36, CONV_USER, 0, 40000, 0, 4095)", "np.clip(a, 0, 40000) * 4095 // 40000", 0},
        {"RGB36 to RGB48 copied", IMC_RGB36, rgb36, 16, "スケーリング方法", pick(kCopy),
            "VtWsConvertImage(IMC_RGB48, CONV_DIRECT, 0, 0, 0, 0)", "", IMC_RGB48 | CORCNV_DIRECT},
        {"grey to RGB48 without a dialog", IMC_GRAY, {0, 9, 255}, 18, "", kOk,
            "VtWsConvertImage(IMC_RGB48, CONV_SCALE, 0, 0, 0, 0)", "", IMC_RGB48 | CORCNV_SCALE},
        {"duplicate", IMC_GRAY12, k12Bit, 8, "", kOk, "VtWsDuplicate()", "a", 0},
    };
    std::vector<std::pair<std::vector<int>, std::string>> questions;
    for (const Case& c : cases)
        if (!c.numpy.empty())
            questions.emplace_back(c.samples, c.numpy);
    const auto answers = oracle(questions);
    ASSERT_EQ(answers.size(), questions.size());
    size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e->remembered() = {};
        // The method chosen by the case before is stored: each case starts
        // from the default.
        WritePrivateProfileString("CONVERSNLIB", nullptr, nullptr, ini.c_str());
        ResetStatementBuffer();
        vtsys::harness::clearShownDialogs();
        const CORIMG source = openImage(c.source, c.samples);
        COR_DISPLAY_RANGE none {0, 0, 0, 1, 0, 255};
        CorImgControl(source, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &none);
        answer({c.respond});
        const CORIMG result = menuCommand(c.code);
        ASSERT_GE(result, 0);
        const auto& shown = vtsys::harness::shownDialogs();
        if (*c.dialog) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.dialog);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(RecordedText(), statement(c.statement));
        if (!c.numpy.empty()) {
            EXPECT_EQ(samplesOf(result), answers[next++]);
        } else if (c.libraryCode) {
            EXPECT_EQ(samplesOf(result), library(source, c.libraryCode));
        }
        CloseAllImages();
    }
}

// The limits follow every change (low below high, high within the bound),
// the copy box disables the edits and the optimise button, and optimise
// gives the full output and the input range with 1 % clipped at each end.
TEST_F(ConversionDialog, RangeLimitsCopyBoxAndOptimise)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    const auto found = oracle({{k16Bit(),
        "(lambda h, f: [max(int(np.argmax(np.cumsum(h) > f * h.sum())) - 1, 0) * 16,"
        " min(4095 - int(np.argmax(np.cumsum(h[::-1]) > f * h.sum())) + 1, 4095) * 16])"
        "(np.bincount(a // 16, minlength=4096), float(np.float32(0.01)))"}});
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].size(), 2u);
    openImage(IMC_GRAY16, k16Bit());
    struct Seen {
        double lowMax = 0, highMin = 0, highMax = 0, outHighMax = 0;
        bool enabledAfterCopy = true, optimiseAfterCopy = true, enabledAfterClear = false;
        double in[2] {}, out[2] {};
    };
    auto seen = std::make_shared<Seen>();
    answer({[seen](HWND d) {
        typeNumber(d, kIn16Low, 1000);
        typeNumber(d, kIn16High, 9000);
        seen->lowMax = numberOf(d, kIn16Low, KSM_GETMAX);
        seen->highMin = numberOf(d, kIn16High, KSM_GETMIN);
        seen->highMax = numberOf(d, kIn16High, KSM_GETMAX);
        seen->outHighMax = numberOf(d, kOutHigh, KSM_GETMAX);
        clickButton(d, kCopyBox);
        seen->enabledAfterCopy = IsWindowEnabled(GetDlgItem(d, kIn16Low)) || IsWindowEnabled(GetDlgItem(d, kOutHigh));
        seen->optimiseAfterCopy = IsWindowEnabled(GetDlgItem(d, kOptimise));
        clickButton(d, kCopyBox);
        seen->enabledAfterClear
            = IsWindowEnabled(GetDlgItem(d, kIn16High)) && IsWindowEnabled(GetDlgItem(d, kOptimise));
        typeNumber(d, kOutLow, 20);
        clickButton(d, kOptimise);
        seen->in[0] = numberOf(d, kIn16Low);
        seen->in[1] = numberOf(d, kIn16High);
        seen->out[0] = numberOf(d, kOutLow);
        seen->out[1] = numberOf(d, kOutHigh);
        clickButton(d, IDOK);
    }});
    const CORIMG result = menuCommand(1);
    ASSERT_GE(result, 0);
    EXPECT_EQ(seen->lowMax, 8999);
    EXPECT_EQ(seen->highMin, 1001);
    EXPECT_EQ(seen->highMax, 65535);
    EXPECT_EQ(seen->outHighMax, 255);
    EXPECT_FALSE(seen->enabledAfterCopy);
    EXPECT_FALSE(seen->optimiseAfterCopy);
    EXPECT_TRUE(seen->enabledAfterClear);
    EXPECT_EQ(seen->in[0], found[0][0]);
    EXPECT_EQ(seen->in[1], found[0][1]);
    EXPECT_EQ(seen->out[0], 0);
    EXPECT_EQ(seen->out[1], 255);
    char expected[128];
    std::snprintf(
        expected, sizeof expected, "VtWsConvertImage(IMC_GRAY, CONV_USER, %d, %d, 0, 255)", found[0][0], found[0][1]);
    EXPECT_EQ(RecordedText(), statement(expected));
    // The ranges stay remembered for the next command, cancelled or not.
    EXPECT_EQ(e->remembered().low16, found[0][0]);
    EXPECT_EQ(e->remembered().high16, found[0][1]);
}

// At start the input range is the image's display range when it has one;
// the state record is in the main window's word at offset 4 while the
// dialog runs, with the area's size and the resolution in dots per inch.
TEST_F(ConversionDialog, DialogStartsFromTheDisplayRangeAndFindsItsRecord)
{
    const CORIMG image = openImage(IMC_GRAY12, k12Bit, 3);
    COR_DISPLAY_RANGE shown {200, 3000, 0, 0, 0, 255};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &shown), 0);
    const LONG dotsPerMetre = 11811;
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, dotsPerMetre, nullptr);
    struct Seen {
        double low = -1, high = -1;
        int width = 0, height = 0, dpi = 0;
        bool found = false;
    };
    auto seen = std::make_shared<Seen>();
    HWND main = frame;
    answer({[seen, main](HWND d) {
        seen->low = numberOf(d, kIn12Low);
        seen->high = numberOf(d, kIn12High);
        if (const auto* s = reinterpret_cast<const conv::ConversionDialogState*>(GetWindowLongPtr(main, 4))) {
            seen->found = true;
            seen->width = s->width;
            seen->height = s->height;
            seen->dpi = s->dpi;
        }
        clickButton(d, IDCANCEL);
    }});
    EXPECT_EQ(menuCommand(1), -1);
    EXPECT_EQ(seen->low, 200);
    EXPECT_EQ(seen->high, 3000);
    ASSERT_TRUE(seen->found);
    EXPECT_EQ(seen->width, 16);
    EXPECT_EQ(seen->height, 3);
    EXPECT_EQ(seen->dpi, (dotsPerMetre * 254 + 500) / 10000);
    EXPECT_EQ(GetWindowLongPtr(frame, 4), 0) << "the record is taken out of the word after the dialog";
}

// PROMOTIONSCALE shows the stored method and makes the chosen one the
// conversion's; cancelling it records nothing and leaves the setting and
// the method as they were, even after another button was clicked.
TEST_F(ConversionDialog, PromotionScaleChoosesTheMethodAndCancelChangesNothing)
{
    struct Case {
        const char* name;
        int stored;
        int button; // 0: none clicked
        bool confirm;
        int libraryCode;
        std::string statement;
        int written;
    };
    const std::vector<Case> cases = {
        {"copy chosen", 2048, kCopy, true, IMC_GRAY16 | CORCNV_DIRECT,
            "VtWsConvertImage(IMC_GRAY16, CONV_DIRECT , 0, 0, 0, 0)", 1024},
        {"shift chosen", 2048, kShift, true, IMC_GRAY16, "VtWsConvertImage(IMC_GRAY16, CONV_SHIFT , 0, 0, 0, 0)", 0},
        {"multiply stored", 2048, 0, true, IMC_GRAY16 | CORCNV_SCALE,
            "VtWsConvertImage(IMC_GRAY16, CONV_SCALE , 0, 0, 0, 0)", 2048},
        {"copy clicked, then cancelled", 0, kCopy, false, 0, "", 0},
        {"cancelled", 2048, 0, false, 0, "", 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting("ConversionType", c.stored);
        ResetStatementBuffer();
        const CORIMG source = openImage(IMC_GRAY, {0, 1, 2, 100, 128, 200, 254, 255});
        auto checked = std::make_shared<int>(0);
        answer({[&c, checked](HWND d) {
            for (int id : {kShift, kCopy, kMultiply})
                if (IsDlgButtonChecked(d, id) == BST_CHECKED)
                    *checked = id;
            if (c.button)
                clickButton(d, c.button);
            clickButton(d, c.confirm ? IDOK : IDCANCEL);
        }});
        const CORIMG result = menuCommand(11);
        EXPECT_EQ(*checked, c.stored == 0 ? kShift : c.stored == 1024 ? kCopy : kMultiply);
        if (c.confirm) {
            ASSERT_GE(result, 0);
            EXPECT_EQ(samplesOf(result), library(source, c.libraryCode));
            EXPECT_EQ(RecordedText(), statement(c.statement));
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(RecordedText(), "");
            EXPECT_EQ(e->remembered().method, c.stored);
        }
        EXPECT_EQ(setting("ConversionType"), c.written);
        CloseAllImages();
    }
}

// COLORREDUCTION: what it shows at start, its checks on OK and on a change
// of choice, the index arithmetic of its edits and spins, the settings it
// leaves and the conversion and statement of each choice.
TEST_F(ConversionDialog, ColourReductionChecksSettlesAndConverts)
{
    const std::vector<int> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 200, 100, 50, 90, 90, 90};
    // Start 250 with 10 colours: the end shown is 255, OK settles 6 colours.
    {
        setSetting("ColorReduce", kMedian);
        setSetting("StartIndex", 250);
        setSetting("NumberColors", 10);
        const CORIMG source = openImage(IMC_RGB, rgb);
        auto shown = std::make_shared<std::vector<int>>();
        answer({[shown](HWND d) {
            *shown = {textNumber(d, kColours), textNumber(d, kStart), textNumber(d, kEnd),
                IsDlgButtonChecked(d, kMedian) == BST_CHECKED, IsWindowEnabled(GetDlgItem(d, kColours)) ? 1 : 0,
                IsWindowEnabled(GetDlgItem(d, kPseudo)) ? 1 : 0};
            clickButton(d, IDOK);
        }});
        const CORIMG result = menuCommand(2);
        ASSERT_GE(result, 0);
        EXPECT_EQ(*shown, (std::vector<int> {10, 250, 255, 1, 1, 0}));
        EXPECT_EQ(setting("NumberColors"), 6);
        EXPECT_EQ(setting("StartIndex"), 250);
        EXPECT_EQ(setting("ColorReduce"), kMedian);
        EXPECT_EQ(RecordedText(), statement("VtWsConvertImage(IMC_PALETTE, CONV_MEDIAN, 250, 6, 0, 0)"));
        const CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
        const CORIMG direct = CorCnvToPaletteMedian(area, 250, 6, nullptr);
        CorImgCloseArea(area);
        ASSERT_GE(direct, 0);
        EXPECT_EQ(samplesOf(result), samplesOf(direct));
        CorImgFree(direct);
        CloseAllImages();
    }
    // Colours 3: the warning with 4, and the dialog stays open (the cancel
    // that follows ends it).  A change of choice with the same values is
    // refused the same way and the buttons go back.
    {
        setSetting("ColorReduce", kMedian);
        setSetting("StartIndex", 0);
        setSetting("NumberColors", 16);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        openImage(IMC_RGB, rgb);
        auto still = std::make_shared<std::vector<int>>();
        answer({[still](HWND d) {
            SetDlgItemText(d, kColours, "3");
            clickButton(d, IDOK);
            still->push_back(IsWindow(d) ? 1 : 0);
            clickButton(d, kMColor);
            still->push_back(IsDlgButtonChecked(d, kMedian) == BST_CHECKED);
            still->push_back(IsDlgButtonChecked(d, kMColor) == BST_CHECKED);
            clickButton(d, IDCANCEL);
        }});
        EXPECT_EQ(menuCommand(2), -1);
        EXPECT_EQ(*still, (std::vector<int> {1, 1, 0}));
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "色数は 4 ～256にして下さい");
        EXPECT_EQ(boxes[1].text, boxes[0].text);
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(setting("NumberColors"), 16) << "a cancelled dialog writes no setting";
        CloseAllImages();
    }
    // A stored pseudo-colour choice on an image without a table: the button
    // is disabled, M/Color is chosen and stored.
    {
        setSetting("ColorReduce", kPseudo);
        ResetStatementBuffer();
        openImage(IMC_RGB, rgb);
        auto shown = std::make_shared<std::vector<int>>();
        answer({[shown](HWND d) {
            *shown = {IsWindowEnabled(GetDlgItem(d, kPseudo)) ? 1 : 0, IsDlgButtonChecked(d, kMColor) == BST_CHECKED,
                IsWindowEnabled(GetDlgItem(d, kColours)) ? 1 : 0};
            clickButton(d, IDOK);
        }});
        ASSERT_GE(menuCommand(6), 0);
        EXPECT_EQ(*shown, (std::vector<int> {0, 1, 0}));
        EXPECT_EQ(setting("ColorReduce"), kMColor);
        EXPECT_EQ(RecordedText(), statement("VtWsConvertImage(IMC_PALETTE, CONV_MCOLOR, 0, 0, 0, 0)"));
        CloseAllImages();
    }
    // With an image-level table the pseudo-colour choice is there and
    // converts through the table.
    {
        setSetting("ColorReduce", kPseudo);
        ResetStatementBuffer();
        const CORIMG grey = openImage(IMC_GRAY, {0, 10, 200, 255});
        auto* table = static_cast<BYTE*>(CorImgAlloc(COR_MEM_ZEROINIT, 768));
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<BYTE>(255 - i);
        ASSERT_EQ(CorImgSetData(grey, &table, sizeof table, COR_TAG_LUT_PTR), 0);
        auto enabled = std::make_shared<int>(-1);
        answer({[enabled](HWND d) {
            *enabled = IsWindowEnabled(GetDlgItem(d, kPseudo)) && IsDlgButtonChecked(d, kPseudo) == BST_CHECKED;
            clickButton(d, IDOK);
        }});
        ASSERT_GE(menuCommand(2), 0);
        EXPECT_EQ(*enabled, 1);
        EXPECT_EQ(RecordedText(), statement("VtWsConvertImage(IMC_PALETTE, CONV_PSEUDOCOLOR, 0, 0, 0, 0)"));
        CloseAllImages();
    }
}

// Each check of COLORREDUCTION's OK, from the stored values or a typed end:
// the warning's text, and the dialog left open (the cancel after it ends
// the command with -1).
TEST_F(ConversionDialog, ColourReductionWarnsForEachBadIndex)
{
    struct Case {
        const char* name;
        int start;
        int colours;
        const char* typedEnd; // null: nothing typed
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"colours above 256", 0, 300, nullptr, "色数は 4 ～256にして下さい"},
        {"start above 255", 300, 16, nullptr, "下限のｲﾝﾃﾞｸｽは255以下にして下さい"},
        {"end above 255", 45, 16, "300", "上限のｲﾝﾃﾞｸｽは255以下にして下さい"},
        {"three indices left above the start", 253, 4, nullptr, "上限のｲﾝﾃﾞｸｽは下限より 3 大きくなるようにして下さい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSetting("ColorReduce", kMedian);
        setSetting("StartIndex", c.start);
        setSetting("NumberColors", c.colours);
        vtsys::harness::clearShownMessageBoxes();
        openImage(IMC_RGB, {1, 2, 3, 4, 5, 6});
        answer({[&c](HWND d) {
            if (c.typedEnd)
                SetDlgItemText(d, kEnd, c.typedEnd);
            clickButton(d, IDOK);
            clickButton(d, IDCANCEL);
        }});
        EXPECT_EQ(menuCommand(2), -1);
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.warning);
        CloseAllImages();
    }
}

// The edits and spins keep colours, start and end together; a text that is no number is undone with a beep.
TEST_F(ConversionDialog, ColourReductionEditsAndSpinsKeepTheIndicesTogether)
{
    setSetting("ColorReduce", kMedian);
    setSetting("StartIndex", 0);
    setSetting("NumberColors", 16);
    openImage(IMC_RGB, {1, 2, 3, 4, 5, 6});
    auto rows = std::make_shared<std::vector<std::vector<int>>>();
    answer({[rows](HWND d) {
        const auto look = [&] {
            rows->push_back({textNumber(d, kColours), textNumber(d, kStart), textNumber(d, kEnd)});
        };
        const auto spin = [&](int id, int delta) {
            NMUPDOWN n {};
            n.hdr.hwndFrom = GetDlgItem(d, id);
            n.hdr.idFrom = static_cast<UINT_PTR>(id);
            n.hdr.code = UDN_DELTAPOS;
            n.iDelta = delta;
            SendMessage(d, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&n));
        };
        SetDlgItemText(d, kStart, "250"); // end 255, colours 6
        look();
        SetDlgItemText(d, kStart, "10");
        SetDlgItemText(d, kColours, "250"); // end 259: start moves to 6
        look();
        SetDlgItemText(d, kEnd, "100"); // colours 95
        look();
        spin(kColoursSpin, 1); // 96 colours, end 101
        look();
        SetDlgItemText(d, kColours, "256");
        SetDlgItemText(d, kStart, "0");
        look();
        spin(kColoursSpin, 1); // beyond 256: nothing
        spin(kStartSpin, 1);   // start + colours would pass 256: nothing
        look();
        spin(kColoursSpin, -1); // 255 colours, end 254
        spin(kStartSpin, 1);    // start 1, end 255
        look();
        spin(kEndSpin, -1); // end 254, colours 254
        look();
        const unsigned beeps = vtsys::harness::beepCount();
        SetDlgItemText(d, kColours, "2x");
        rows->push_back({static_cast<int>(vtsys::harness::beepCount() - beeps)});
        clickButton(d, IDCANCEL);
    }});
    EXPECT_EQ(menuCommand(2), -1);
    const std::vector<std::vector<int>> expected = {
        {6, 250, 255},
        {250, 6, 255},
        {95, 6, 100},
        {96, 6, 101},
        {256, 0, 255},
        {256, 0, 255},
        {255, 1, 255},
        {254, 1, 254},
        {1},
    };
    EXPECT_EQ(*rows, expected);
}

// A failure inside the conversion frees every image the command made and
// closes every area it opened; the failure is reported in a message box,
// nothing is recorded and no setting is written.
TEST_F(ConversionDialog, FailedConversionsLeaveNothingBehind)
{
    struct Case {
        const char* name;
        int source;
        std::vector<int> samples;
        int code;
        int failCreate;
        int failOpen;
        std::function<void(HWND)> respond;
    };
    const auto narrowed = [](HWND d) {
        typeNumber(d, kIn16Low, 100);
        clickButton(d, IDOK);
    };
    const std::vector<Case> cases = {
        {"user range, image not made", IMC_GRAY16, k16Bit(), 1, 0, -1, narrowed},
        {"user range, area not opened", IMC_GRAY16, k16Bit(), 1, -1, 0, narrowed},
        {"12-bit user range, area not opened", IMC_GRAY16, k16Bit(), 9, -1, 1, narrowed},
        {"promotion, area not opened", IMC_GRAY, {1, 2, 3}, 11, -1, 0, kOk},
        {"promotion, image not kept", IMC_GRAY, {1, 2, 3}, 11, 0, -1, kOk},
        {"pseudo-colour palette, second image", IMC_GRAY, {1, 2, 3}, 3, 1, -1, kOk},
        {"median, image not kept", IMC_RGB, {1, 2, 3, 4, 5, 6}, 2, 0, -1,
            [](HWND d) {
                clickButton(d, kMedian);
                clickButton(d, IDOK);
            }},
        {"duplicate, image not kept", IMC_GRAY12, k12Bit, 8, 0, -1, kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePrivateProfileString("CONVERSNLIB", nullptr, nullptr, ini.c_str());
        e->remembered() = {};
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        const CORIMG source = openImage(c.source, c.samples);
        if (c.code == 3) {
            auto* table = static_cast<BYTE*>(CorImgAlloc(COR_MEM_ZEROINIT, 768));
            ASSERT_EQ(CorImgSetData(source, &table, sizeof table, COR_TAG_LUT_PTR), 0);
        }
        e->hook() = {};
        e->hook().failCreate = c.failCreate;
        e->hook().failOpen = c.failOpen;
        answer({c.respond});
        const CORIMG result = menuCommand(c.code);
        const conv::TestHook seen = e->hook();
        e->hook() = {};
        EXPECT_LT(result, 0);
        EXPECT_EQ(seen.created, seen.freed);
        EXPECT_EQ(seen.opened, seen.closed);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(setting("ConversionType"), -12345);
        CloseAllImages();
    }
}

// Codes 0 and 4 do nothing without a word; a code past the table is
// refused with a message; no dialog is shown for either.
TEST_F(ConversionDialog, CodesOutsideTheTableDoNothing)
{
    openImage(IMC_GRAY, {1, 2, 3});
    for (int code : {0, 4, 19, 100}) {
        SCOPED_TRACE(code);
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownDialogs();
        EXPECT_EQ(menuCommand(code), -1);
        EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), code == 0 || code == 4 ? 0u : 1u);
    }
    EXPECT_EQ(RecordedText(), "");
}

// SELECTDITHERBOX, opened by no command: the type list filled, the output
// dpi checked against its bounds and against the width of the halftone.
TEST_F(ConversionDialog, SelectDitherChecksTheOutputResolution)
{
    using Proc = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
    auto proc = reinterpret_cast<Proc>(GetProcAddress(module, "SelectDither"));
    ASSERT_NE(proc, nullptr);
    ASSERT_NE(GetProcAddress(module, "SelectColorReduction"), nullptr);
    struct Case {
        const char* dpi;
        int imageDpi;
        const char* warning; // "" accepted
    };
    const std::vector<Case> cases = {
        {"10", 100, "DPIは25以上にして下さい"},
        {"6000", 100, "DPIは5000以下にして下さい"},
        {"300", 4, "65535"},
        {"300", 100, ""},
        {"25", 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        vtsys::harness::clearShownMessageBoxes();
        conv::ConversionDialogState state;
        state.width = 1000;
        state.dpi = c.imageDpi;
        auto seen = std::make_shared<std::vector<std::string>>();
        answer({[&c, seen](HWND d) {
            char label[64] = "";
            GetDlgItemText(d, 1003, label, sizeof label);
            seen->push_back(label);
            seen->push_back(std::to_string(SendDlgItemMessage(d, 1000, CB_GETCOUNT, 0, 0)));
            SetDlgItemText(d, 1002, c.dpi);
            clickButton(d, IDOK);
            if (IsWindow(d) && *c.warning)
                clickButton(d, IDCANCEL);
        }});
        const INT_PTR answered
            = DialogBoxParam(module, "SELECTDITHERBOX", frame, proc, reinterpret_cast<LPARAM>(&state));
        ASSERT_EQ(seen->size(), 2u);
        EXPECT_EQ((*seen)[0], "2値");
        EXPECT_NE((*seen)[1], "0");
        if (*c.warning) {
            EXPECT_EQ(answered, 0);
            ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
            EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find(c.warning), std::string::npos)
                << vtsys::harness::shownMessageBoxes()[0].text;
        } else {
            EXPECT_EQ(answered, 1);
            EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
            EXPECT_EQ(state.outputDpi, std::atoi(c.dpi));
        }
    }
}

} // namespace
} // namespace dialogtest
} // namespace convtest

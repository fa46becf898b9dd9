// The measurement dialog and the filter range dialog in the program: a main
// frame with one grey image window, squares of 255 on 0 counted into range 0
// of a record attached to the image as the tool keeps it, the tool loaded
// as the program loads it, recording on, and the dialogs run modally as the
// tool runs them (its dialog resources and exported procedures), driven by
// the harness from inside their modal loops.
#pragma once

#include "frame_fixture.h"
#include "ksedit.h"
#include "model/record.h"
#include "ui/imagewin.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "blob.h"
#include "numeric_typing.h"
#include "corimg.h"
#include "opxblb.h"
#include "opxcal.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace measfx {

using blob::CountState;

// Measurements the tests enable.
constexpr int kMeasArea = OPXBLB_M_AREA;
constexpr int kMeasPerimeter = OPXBLB_M_PERIMETER;
constexpr int kMeasBoxX = OPXBLB_M_BOXX;
constexpr int kMeasHoles = OPXBLB_M_NUMHOLES;

// Dialog 1040.
constexpr int kMeasDialogId = 1040;
constexpr int kMeasEnableList = 1041;
constexpr int kMeasMeasureNow = 1042;
constexpr int kMeasHighEdit = 1053;
constexpr int kMeasFilterNow = 1054;
constexpr int kMeasSetRange = 3042;
constexpr int kMeasSelectAll = 3115;
constexpr int kMeasDeselectAll = 3116;
constexpr int kMeasFilterList = 3117;
constexpr int kMeasLowEdit = 3118;
constexpr int kMeasResetRanges = 3119;
// Dialog 113.
constexpr int kMeasLabelDialog = 113;
constexpr int kMeasLabelList = 3033;
// Dialog 150.
constexpr int kMeasRangeDialog = 150;
constexpr int kRangeAuto = 1911;
constexpr int kRangeTotal = 1912;
constexpr int kRangeIn = 1913;
constexpr int kRangeOut = 1914;
constexpr int kRangePercent = 1915;
constexpr int kRangeFilled = 1917;
constexpr int kRangeReset = 1918;
constexpr int kRangeMin = 1919;
constexpr int kRangeMax = 1920;
constexpr int kRangeCumulative = 1921;
constexpr const char* kMeasRangeTitle = "測定範囲の選択";

// A square of 255 (inclusive corners).
struct MeasSquare {
    int left, top, size;
};

// The axis bounds the filter range dialog must choose for values from a to
// b, written from the rule (round numbers below the smallest and above the
// largest value).
inline double measAxisLower(double a, double b)
{
    if (a == 0)
        return 0;
    const double e = std::pow(10.0, std::floor(std::log10(std::fabs(a))));
    const double f = a / e;
    const double g = a < 0 ? std::trunc(f - 1) : (a < (b - a) * 0.05 ? 0 : std::trunc(f));
    return g * e;
}

inline double measAxisUpper(double a, double b)
{
    if (b == 0)
        return 0;
    const double l = measAxisLower(a, b);
    const double d = b - l;
    const double e = std::pow(10.0, std::floor(std::log10(d)));
    return l + e * (std::trunc(d / e) + 1);
}

inline void measPress(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    vtsys::harness::pumpPending();
}

// A check box clicked: its state flips and the dialog hears it.
inline void measToggle(HWND dialog, int id)
{
    HWND box = GetDlgItem(dialog, id);
    CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    vtsys::harness::pumpPending();
}

inline double measField(HWND dialog, int id)
{
    double v = -12345;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// A number typed into a numeric field and Enter pressed, as the user does.
inline void measType(HWND dialog, int id, const std::string& value)
{
    tooltest::typeInto(dialog, id, value);
}

inline std::string measItemText(HWND dialog, int list, int row)
{
    char text[512] = {};
    SendDlgItemMessage(dialog, list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

inline int measItemCount(HWND dialog, int list)
{
    return static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0));
}

// The row of the list whose item data is the measurement, -1 when none.
inline int measRowOf(HWND dialog, int list, int id)
{
    const int n = measItemCount(dialog, list);
    for (int row = 0; row < n; ++row)
        if (SendDlgItemMessage(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == id)
            return row;
    return -1;
}

// A row of a single-selection list picked as a click picks it.
inline void measPickRow(HWND dialog, int list, int row)
{
    HWND box = GetDlgItem(dialog, list);
    SendMessage(box, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    vtsys::harness::pumpPending();
}

inline int measCountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

inline int measStaticNumber(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return std::atoi(text);
}

class MeasDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        // The graph library stays loaded for the whole test program, as it
        // does in the program while the tool is loaded: its handle table is
        // made to outlive its static destructors and so is not freed when
        // the library is unloaded.
        static const HMODULE graphs = LoadLibrary("KSGRPH32");
        ASSERT_NE(graphs, nullptr);
        module = LoadLibrary("VTBLOB32");
        ASSERT_NE(module, nullptr);
        measProc = reinterpret_cast<DLGPROC>(GetProcAddress(module, "dlgEnableMeasurements"));
        labelProc = reinterpret_cast<DLGPROC>(GetProcAddress(module, "dlgMeasDisplay"));
        ASSERT_NE(measProc, nullptr);
        ASSERT_NE(labelProc, nullptr);
        // A macro command the tool does not serve introduces the program.
        using MacroEntry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
        auto macroEntry = reinterpret_cast<MacroEntry>(GetProcAddress(module, "MacroExecFunction"));
        ASSERT_NE(macroEntry, nullptr);
        macroEntry(frame, 1, nullptr, nullptr);
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }

    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownDialogs();
        SetRecordingFlag(0);
        releaseRecord();
        if (calibration) {
            if (image >= 0)
                OpxCalSetSpatial(image, nullptr);
            OpxCalFreeSpatial(calibration);
            calibration = nullptr;
        }
        CloseAllImages();
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        ClearToolEventTable();
        closeMainFrame(frame);
        if (module)
            FreeLibrary(module);
    }

    // A width x height image of the squares in a window, counted into range
    // 0 of a new record with the measurements enabled and measured.
    void openSquares(int width, int height, const std::vector<MeasSquare>& squares, const std::vector<int>& enabled)
    {
        image = CorImgCreateEx(width, height, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            std::memset(row, 0, static_cast<size_t>(width));
            for (const MeasSquare& s : squares)
                if (y >= s.top && y < s.top + s.size)
                    for (int x = s.left; x < s.left + s.size && x < width; ++x)
                        row[x] = 255;
        }
        CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);

        record = static_cast<CountState*>(CorImgAlloc(66, sizeof(CountState)));
        ASSERT_NE(record, nullptr);
        record->rangeCount = 1;
        record->labelMode = 1;
        record->showMeasureGraphics = 1;
        record->drawScale = 1.0f;
        record->ranges[0].low[0] = 128;
        record->ranges[0].high[0] = 255;
        record->ranges[0].colour[2] = 255; // red (kept as blue, green, red)
        for (int id = 0; id < blob::kMeas; ++id) {
            record->filterRange[id][0] = 0.0f;
            record->filterRange[id][1] = 1e9f;
        }
        for (int id : enabled)
            record->measEnabled[id] = 1;
        const LONG set = OpxBlbCreateSet();
        ASSERT_GT(set, 0);
        double bounds[2] = {128, 255};
        OpxBlbParam(set, 13, 0, 0, bounds);
        area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        ASSERT_EQ(OpxBlbCount(area, set, 0), 0);
        CorImgCloseArea(area);
        WORD flags[blob::kMeas] = {};
        for (int id : enabled)
            flags[id] = 1;
        OpxBlbParam(set, 1, -1, 0, flags);
        OpxBlbAttachImage(set, image, nullptr);
        record->sets[0] = set;
        CorImgSetLocalData(image, &record, static_cast<LONG>(sizeof record), BLOB_STATE_TAG, -1);
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
        vtsys::harness::pumpPending();
    }

    // A spatial calibration of `pixelSize` micrometres a pixel on both axes.
    void calibrate(double pixelSize)
    {
        calibration = OpxCalCreateSpatial();
        ASSERT_NE(calibration, nullptr);
        OpxCalSpatialAttr(calibration, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("um"));
        for (int axis = 0; axis < 2; ++axis)
            OpxCalSpatialAttr(calibration, OPXCAL_SP_SET_PIXEL_SIZE, axis, 0, &pixelSize);
        ASSERT_EQ(OpxCalSetSpatial(image, calibration), 0);
    }

    // The record is the test's: taken off the image before its window
    // closes, so that closing frees nothing of it twice.
    void releaseRecord()
    {
        if (!record)
            return;
        LONG size = 0;
        if (image >= 0 && CorImgGetDataSize(image, BLOB_STATE_TAG, &size) == 0)
            CorImgDeleteData(image, BLOB_STATE_TAG);
        for (LONG set : record->sets)
            if (set > 0)
                OpxBlbFreeSet(set);
        CorImgFreeMem(record);
        record = nullptr;
    }

    // Runs the measurement dialog with `drive` acting in it (OK after it
    // when it leaves the dialog open) and `range` acting in the filter range
    // dialog when that opens.
    INT_PTR runMeasDialog(std::function<void(HWND)> drive, std::function<void(HWND)> range = nullptr)
    {
        vtsys::harness::setDialogResponder([drive, range](HWND dialog) {
            char title[256] = {};
            GetWindowText(dialog, title, sizeof title);
            if (std::strncmp(title, kMeasRangeTitle, std::strlen(kMeasRangeTitle)) == 0) {
                UpdateWindow(dialog);
                vtsys::harness::pumpPending();
                if (range)
                    range(dialog);
                return;
            }
            if (drive)
                drive(dialog);
            if (IsWindow(dialog))
                measPress(dialog, IDOK);
        });
        return DialogBoxParam(module, MAKEINTRESOURCE(kMeasDialogId), frame, measProc, 1);
    }

    INT_PTR runLabelDialog(std::function<void(HWND)> drive)
    {
        vtsys::harness::setDialogResponder(drive);
        return DialogBoxParam(module, MAKEINTRESOURCE(kMeasLabelDialog), frame, labelProc, 0);
    }

    static std::string recorded() { return RecordedText(); }

    HWND frame = nullptr;
    HWND view = nullptr;
    HMODULE module = nullptr;
    DLGPROC measProc = nullptr;
    DLGPROC labelProc = nullptr;
    CORIMG image = -1;
    CountState* record = nullptr;
    OPXCAL calibration = nullptr;
};

} // namespace measfx

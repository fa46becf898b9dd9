// The counting options dialog in the program: a main frame with an image
// window, the tool started from its menu with chosen settings, the dialog
// run through the procedure the tool exports or through the Options button
// of the tool's main window, and small readers of its controls and of its
// sample area.
#pragma once

#include "frame_fixture.h"
#include "ksedit.h"
#include "model/record.h"
#include "ui/imagewin.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/settings.h"

#include "blob.h"
#include "numeric_typing.h"
#include "corimg.h"
#include "opxblb.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace optfx {

using blob::CountState;

constexpr int kOptDialogId = 103;
constexpr const char* kOptCaption = "カウント/サイズ オプション";
constexpr int kOptConvex = 501;
constexpr int kOptLabelMode = 1013;
constexpr int kOptOutline = 1015;
constexpr int kOptBorder = 1019;
constexpr int kOptFillHoles = 1020;
constexpr int kOptPreFilter = 1021;
constexpr int kOptLabelColour = 1022;
constexpr int kOptChooseColour = 1023;
constexpr int kOptConnect4 = 3040;
constexpr int kOptConnect8 = 3041;
constexpr int kOptSmoothing = 3108;
constexpr int kOptRanges = 3109;
constexpr int kOptSample = 3110;
constexpr int kOptDarkSample = 3112;
constexpr int kOptMainOptionsButton = 1011;

inline bool checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// A click on the button as the user makes it: check boxes and radio
// buttons change their state, the dialog hears BN_CLICKED.
inline void click(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr) << "control " << id;
    SendMessage(button, BM_CLICK, 0, 0);
    vtsys::harness::pumpPending();
}

// A push button (or the dialog's OK and Cancel).
inline void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    vtsys::harness::pumpPending();
}

// An entry picked in a list as the user picks it.
inline void choose(HWND dialog, int id, int entry)
{
    HWND list = GetDlgItem(dialog, id);
    ASSERT_NE(list, nullptr) << "control " << id;
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    vtsys::harness::pumpPending();
}

inline int selection(HWND dialog, int id)
{
    return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
}

inline int listCount(HWND dialog, int id)
{
    return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
}

inline std::string listText(HWND dialog, int id, int entry)
{
    char text[256] = {};
    if (SendDlgItemMessage(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) >= 255)
        return "(too long)";
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
    return text;
}

// Types the number into the smoothing field and presses Enter.
inline void typeSmoothing(HWND dialog, int value)
{
    tooltest::typeInto(dialog, kOptSmoothing, std::to_string(value));
}

inline int smoothingShown(HWND dialog)
{
    double v = -1;
    SendDlgItemMessage(dialog, kOptSmoothing, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return static_cast<int>(v);
}

inline HWND sampleArea(HWND dialog)
{
    HWND sample = GetDlgItem(dialog, kOptSample);
    if (sample)
        UpdateWindow(sample);
    return sample;
}

inline COLORREF samplePixel(HWND dialog, int x, int y)
{
    HWND sample = sampleArea(dialog);
    return sample ? vtsys::harness::readPixel(sample, x, y) : CLR_INVALID;
}

inline void setDarkSample(HWND dialog, bool dark)
{
    if (checked(dialog, kOptDarkSample) != dark)
        click(dialog, kOptDarkSample);
}

struct SampleCounts {
    int object = 0;     // pixels of the object colour
    int label = 0;      // pixels of the label colour
    int background = 0; // pixels of the dark or light background
};

inline SampleCounts sampleCounts(HWND dialog, COLORREF object, COLORREF label)
{
    SampleCounts c;
    HWND sample = sampleArea(dialog);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!sample || !vtsys::harness::windowImageBGRA(sample, pixels, width, height)) {
        ADD_FAILURE() << "no sample area";
        return c;
    }
    const auto asRgb = [](COLORREF colour) {
        return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (static_cast<uint32_t>(GetGValue(colour)) << 8)
            | GetBValue(colour);
    };
    for (uint32_t p : pixels) {
        p &= 0xFFFFFF;
        if (p == asRgb(object))
            ++c.object;
        if (p == asRgb(label))
            ++c.label;
        if (p == 0x404040 || p == 0xE0E0E0)
            ++c.background;
    }
    return c;
}

class CountOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        forgetSettings();
        image = CorImgCreateEx(64, 48, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }

    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setColorDialogResponder(nullptr);
        vtsys::harness::clearShownColorDialogs();
        SetRecordingFlag(0);
        detachImageRecord();
        CloseAllImages();
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        forgetSettings();
        ClearToolEventTable();
        closeMainFrame(frame);
        if (tool)
            FreeLibrary(tool);
    }

    // The options a test chose, and the custom colours, are not the next test's.
    void forgetSettings()
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "ObjectCounting");
            RegDeleteTree(root, "Segmentation");
            CloseRootKey(root);
        }
    }

    // Stores the settings, then starts the tool as the program does from its
    // menu (which reads them).
    void start(const std::vector<std::pair<const char*, int>>& settings = {})
    {
        if (!settings.empty()) {
            SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
            ASSERT_NE(s, nullptr);
            for (const auto& [name, value] : settings)
                SetSettingInt("ObjectCounting", name, value, s);
            CloseSetting(s);
        }
        tool = LoadLibrary("VTBLOB32");
        ASSERT_NE(tool, nullptr);
        procedure = reinterpret_cast<DLGPROC>(GetProcAddress(tool, "dlgCountOptions"));
        ASSERT_NE(procedure, nullptr);
        using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
        auto entry = reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction"));
        ASSERT_NE(entry, nullptr);
        entry(nullptr, frame, 0, 0, 0, 1000, nullptr);
        vtsys::harness::pumpPending();
        ResetStatementBuffer();
    }

    // The answering of the options dialog: `drive` runs inside it; nested
    // dialogs (the measurement choice) are answered by `nestedDrive`, else
    // cancelled, and their titles kept.
    void answerWith(std::function<void(HWND)> drive, std::function<void(HWND)> nestedDrive = nullptr)
    {
        nested.clear();
        vtsys::harness::setDialogResponder([this, drive, nestedDrive](HWND d) {
            char title[256] = {};
            GetWindowText(d, title, sizeof title);
            if (std::string(title) == kOptCaption) {
                drive(d);
            } else {
                nested.emplace_back(title);
                if (nestedDrive)
                    nestedDrive(d);
                else
                    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
            }
        });
    }

    // Runs the dialog through the procedure the tool exports, as the tool
    // runs it; its result.
    int runOptions(std::function<void(HWND)> drive)
    {
        answerWith(std::move(drive));
        const INT_PTR result
            = DialogBoxParam(reinterpret_cast<HINSTANCE>(tool), MAKEINTRESOURCE(kOptDialogId), frame, procedure, 0);
        vtsys::harness::setDialogResponder(nullptr);
        return static_cast<int>(result);
    }

    // The tool's main window (the modeless dialog with the Options button).
    static HWND mainWindow()
    {
        struct Search {
            HWND found = nullptr;
        } search;
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                if (GetDlgItem(w, kOptMainOptionsButton) && IsWindowVisible(w)) {
                    char title[64] = {};
                    GetWindowText(w, title, sizeof title);
                    if (std::string(title) != kOptCaption) {
                        s->found = w;
                        return FALSE;
                    }
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    void requireMainWindow()
    {
        if (!mainWindow())
            GTEST_SKIP() << "the tool opened no main window";
    }

    // The Options button of the main window, the dialog answered by `drive`.
    void openFromMainWindow(std::function<void(HWND)> drive, std::function<void(HWND)> nestedDrive = nullptr)
    {
        HWND main = mainWindow();
        ASSERT_NE(main, nullptr);
        answerWith(std::move(drive), std::move(nestedDrive));
        HWND button = GetDlgItem(main, kOptMainOptionsButton);
        SendMessage(main, WM_COMMAND, MAKEWPARAM(kOptMainOptionsButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        vtsys::harness::pumpPending();
        vtsys::harness::setDialogResponder(nullptr);
    }

    // A counting record of the image, as a count leaves one (no objects).
    CountState* attachImageRecord()
    {
        auto* r = static_cast<CountState*>(CorImgAlloc(COR_MEM_ZEROINIT | COR_MEM_MOVEABLE, sizeof(CountState)));
        if (!r)
            return nullptr;
        if (CorImgSetLocalData(image, &r, static_cast<LONG>(sizeof r), BLOB_STATE_TAG, -1) != 0) {
            CorImgFreeMem(r);
            return nullptr;
        }
        attached = r;
        return r;
    }

    void detachImageRecord()
    {
        if (!attached)
            return;
        CorImgDeleteData(image, BLOB_STATE_TAG);
        for (LONG set : attached->sets)
            if (set > 0)
                OpxBlbFreeSet(set);
        CorImgFreeMem(attached);
        attached = nullptr;
    }

    // The statements recorded since the last reset, without "ret = ".
    static std::vector<std::string> recorded()
    {
        std::vector<std::string> lines;
        const std::string& text = RecordedText();
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            const size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos)
                continue;
            line.erase(0, first);
            if (line.rfind("ret = ", 0) == 0)
                line.erase(0, 6);
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> nestedDialogs() const { return nested; }

    void writeCustomColours(const std::vector<uint8_t>& bytes)
    {
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(
            SetRegistryBinary("Segmentation", "CustColors", bytes.data(), static_cast<DWORD>(bytes.size()), root), 1);
        CloseRootKey(root);
    }

    std::vector<uint8_t> readCustomColours()
    {
        std::vector<uint8_t> bytes(80, 0xAA);
        HKEY root = OpenRootKey(frame, 1, KEY_READ);
        if (!root)
            return {};
        const DWORD n = GetRegistryBinary(
            "Segmentation", "CustColors", bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, 0, root);
        CloseRootKey(root);
        bytes.resize(n);
        return bytes;
    }

    void deleteCustomColours()
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "Segmentation");
            CloseRootKey(root);
        }
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    CORIMG image = -1;
    HMODULE tool = nullptr;
    DLGPROC procedure = nullptr;
    CountState* attached = nullptr;
    std::vector<std::string> nested;
};

} // namespace optfx

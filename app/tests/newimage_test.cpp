// The new image dialog and the blank image it creates.
#include "ui/command.h"
#include "corimg.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "ui/newimage.h"
#include "model/record.h"
#include "model/settings.h"

#include <vtsys/harness.h>
#include <vtutil/settings.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void setEdit(HWND dialog, int id, const char* text)
{
    SetDlgItemText(dialog, id, text);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void selectRow(HWND dialog, int id, int row)
{
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void click(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string text(HWND dialog, int id)
{
    char buffer[100] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

class NewImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(root, nullptr);
        for (auto [name, value] : {std::pair {"Class", 1}, {"Width", 320}, {"Height", 200}, {"Resolution", 300},
                 {"Unit", 2}, {"NumberOfFrames", 1}})
            SetRegistryInt("FileNew", name, value, root);
        CloseRootKey(root);
        programSettings().prfWsPrefix = "New";
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        SetRecordingFlag(0);
        closeMainFrame(frame);
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
    }
    void respond(std::function<void(HWND)> steps) { vtsys::harness::setDialogResponder(std::move(steps)); }
    HWND frame = nullptr;
};

TEST_F(NewImage, CreatesTheChosenTypeSizeAndFramesAndRecordsIt)
{
    respond([](HWND dialog) {
        selectRow(dialog, 1101, 2); // 16-bit grey
        setEdit(dialog, 1103, "640");
        setEdit(dialog, 1104, "480");
        setEdit(dialog, 1111, "3");
        click(dialog, IDOK);
    });
    const int image = CreateNewImage();
    ASSERT_GE(image, 0);
    LONG type = -1, frames = 0, modified = 0;
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(type, IMC_GRAY16);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 480);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(RecordedText(), "\tret = VtWsCreateEx(640, 480, 300, IMC_GRAY16, 3)\n");
    CorImgFree(image);

    // The choice is the next default.
    std::string width;
    respond([&](HWND dialog) {
        width = text(dialog, 1103);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(CreateNewImage(), -1);
    EXPECT_EQ(width, "640");
}

TEST_F(NewImage, OneFrameRecordsVtWsCreateAndPaintsWhite)
{
    respond([](HWND dialog) { click(dialog, IDOK); });
    const int image = CreateNewImage();
    ASSERT_GE(image, 0);
    EXPECT_EQ(RecordedText(), "\tret = VtWsCreate(320, 200, 300, IMC_GRAY)\n");
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    ASSERT_TRUE(area);
    const auto* row = static_cast<const unsigned char*>(CorImgGetRowPtr(area, 199));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[319], 255);
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(NewImage, CancelCreatesNothing)
{
    respond([](HWND dialog) {
        setEdit(dialog, 1103, "999");
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(CreateNewImage(), -1);
    EXPECT_EQ(RecordedText(), "");
    int width = 0;
    respond([](HWND dialog) { click(dialog, IDOK); });
    ASSERT_EQ(RunNewImageDialog(&width, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(width, 320);
}

TEST_F(NewImage, AnOverflowingSizeDisablesCreate)
{
    bool disabled = false, enabledAgain = false;
    std::string shown;
    respond([&](HWND dialog) {
        setEdit(dialog, 1103, "65536");
        disabled = !IsWindowEnabled(GetDlgItem(dialog, IDOK));
        shown = text(dialog, 1109);
        setEdit(dialog, 1103, "65535");
        enabledAgain = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
        click(dialog, IDCANCEL);
    });
    RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(shown, "<overflow>");
    EXPECT_TRUE(enabledAgain);
}

TEST_F(NewImage, ALowResolutionIsRefusedAtOk)
{
    bool stillOpen = false;
    respond([&](HWND dialog) {
        setEdit(dialog, 1102, "5");
        click(dialog, IDOK);
        stillOpen = IsWindow(dialog) != 0;
        setEdit(dialog, 1102, "300");
        click(dialog, IDOK);
    });
    EXPECT_EQ(RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().front().text, "The resolution must lie between 10 and 9999.");
}

TEST_F(NewImage, LengthsAndResolutionFollowTheUnit)
{
    std::string resolution, width, resolutionBack;
    int widthAfterDouble = 0;
    respond([&](HWND dialog) {
        selectRow(dialog, 1105, 0);
        resolution = text(dialog, 1102);
        width = text(dialog, 1103);
        if (GetDefaultUnits() == 1) {
            setEdit(dialog, 1102, "600");
            widthAfterDouble = 1;
        } else {
            setEdit(dialog, 1102, "236"); // 236 dots / cm is 599 dpi
        }
        click(dialog, IDOK);
    });
    int w = 0, res = 0;
    ASSERT_EQ(RunNewImageDialog(&w, nullptr, nullptr, &res, nullptr), 1);
    if (GetDefaultUnits() == 1) {
        EXPECT_EQ(resolution, "300");
        EXPECT_EQ(width, "1.0666");
        EXPECT_EQ(res, 600);
        EXPECT_EQ(w, 640);
    } else {
        EXPECT_EQ(resolution, "118");
        EXPECT_EQ(width, "2.7093");
        EXPECT_EQ(res, (236 * 100 * 254 + 5000) / 10000);
        EXPECT_EQ(w, res * 320 / 300);
    }
    (void)widthAfterDouble;
}

TEST_F(NewImage, TheCommandOpensAnUntitledWindow)
{
    RegisterImageDocumentTemplates();
    respond([](HWND dialog) { click(dialog, IDOK); });
    HWND view = NewImageCommand();
    ASSERT_NE(view, nullptr);
    char name[64] = {};
    GetWindowName(view, name, sizeof name);
    EXPECT_STREQ(name, "New000");
}

} // namespace

// On a screen only visible controls are drawn and take input: every control
// of the dialog is shown.
TEST_F(NewImage, EveryControlOfTheDialogIsVisible)
{
    int controls = 0, hidden = 0;
    respond([&](HWND dialog) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            ++controls;
            if (!IsWindowVisible(child))
                ++hidden;
        }
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(CreateNewImage(), -1);
    EXPECT_GT(controls, 10);
    EXPECT_EQ(hidden, 0);
}

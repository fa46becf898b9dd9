// The annotation layer in the program (its main frame and image windows
// in-process): the defaults written to and read back from the settings
// section "Annotation", the window zoom as the overlays take it, and a
// command that arrives before anything started the tool.
#include "tool_in_program.h"

#include "dialog.h"
#include "layer.h"
#include "task.h"
#include "tool.h"

#include "corimg.h"
#include "ksovr50/graphpoly.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "model/imagewin.h"
#include "ui/zoom.h"
#include "vtmcall32.h"
#include "vtutil/resources.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>

#include <vtsys/winreg.h>

#include <memory>

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace anottest {
namespace {

class AnotLayer : public ToolInProgram {
protected:
    AnotLayer()
        : ToolInProgram("VTANOT32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        forgetSettings();
        annot::tool().dropTask();
        annot::tool().Enter(frame, nullptr);
    }
    void TearDown() override
    {
        annot::tool().dropTask();
        forgetSettings();
        closeTool();
    }
    void forgetSettings() const
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, annot::kTaskName);
            CloseRootKey(root);
        }
    }
    HWND openImage(int w, int h, int type = IMC_GRAY)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, type, 0);
        EXPECT_GE(image, 0);
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return view;
    }
};

template<typename T> T* defaultOf(CkGraphOverlay& overlay)
{
    return static_cast<T*>(overlay.GetDefaultObj(RUNTIME_CLASS(T), 0));
}

// Without stored settings every class takes the defaults of the settings
// table; what SaveDefaults writes under "Annotation" (the ellipse's scale
// flag as "EllipseZoomFlag") LoadDefaults reads back into a new overlay.
TEST_F(AnotLayer, defaultsRoundTripThroughTheSettings)
{
    openImage(64, 48);
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    CkGraphOverlay* overlay = annot::FindActiveOverlay(*task, true);
    ASSERT_NE(overlay, nullptr);

    auto* ellipse = defaultOf<CkGraphObjEllipse>(*overlay);
    auto* line = defaultOf<CkGraphObjLine>(*overlay);
    auto* text = defaultOf<CkGraphObjText>(*overlay);
    ASSERT_TRUE(ellipse && line && text);
    EXPECT_EQ(ellipse->GetPenColor(), 0xFFFFu);
    EXPECT_EQ(ellipse->GetBrushColor(), 0xFF00u);
    EXPECT_EQ(ellipse->GetPenWidth(), 1);
    EXPECT_TRUE(ellipse->GetZoomFlag());
    EXPECT_EQ(text->GetRectStyle(), 3);
    EXPECT_EQ(text->GetBrushColor(), 0x808080u);
    EXPECT_EQ(text->GetBoolParam(BP_AUTOSIZE), 1);
    EXPECT_EQ(text->GetBoolParam(BP_WORDWRAP), 0);
    LOGFONT font {};
    text->GetLogfont(font);
    EXPECT_EQ(font.lfHeight, 20);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_STREQ(font.lfFaceName, "Arial");

    ellipse->SetZoomFlag(FALSE);
    ellipse->SetPenWidth(7);
    ellipse->SetPenColor(0x123456);
    line->SetLineEnding(1, GLE_CIRCLE);
    line->ModifyStyle(0, 8);
    text->SetText("keep me", TRUE);
    text->SetBoolParam(BP_CENTERED, 1);
    font.lfHeight = 33;
    font.lfItalic = 1;
    text->SetLogfont(font);
    annot::SaveDefaults(*task);

    const CkSetting settings(frame, "Annotation");
    EXPECT_EQ(settings.GetInt("EllipseZoomFlag", -1), 0);
    EXPECT_EQ(settings.GetInt("EllipsePenWidth", -1), 7);
    EXPECT_EQ(settings.GetInt("EllipsePenColor", -1), 0x123456);
    EXPECT_EQ(settings.GetInt("LineLineEndingEnd", -1), GLE_CIRCLE);
    EXPECT_EQ(settings.GetInt("LineUseAsDefault", -1), 1);
    EXPECT_EQ(settings.GetInt("TextCentered", -1), 1);
    EXPECT_EQ(settings.GetInt("FontHeight", -1), 33);
    EXPECT_EQ(settings.GetInt("FontItalic", -1), 1);
    EXPECT_EQ(settings.GetString("LastText", ""), "keep me");
    EXPECT_EQ(settings.GetString("FontFaceName", ""), "Arial");

    const auto fresh = std::make_unique<CkGraphOverlay>(annot::kOverlayKind, nullptr);
    annot::LoadDefaults(*task, fresh.get());
    auto* ellipse2 = defaultOf<CkGraphObjEllipse>(*fresh);
    auto* line2 = defaultOf<CkGraphObjLine>(*fresh);
    auto* text2 = defaultOf<CkGraphObjText>(*fresh);
    ASSERT_TRUE(ellipse2 && line2 && text2);
    EXPECT_FALSE(ellipse2->GetZoomFlag());
    EXPECT_EQ(ellipse2->GetPenWidth(), 7);
    EXPECT_EQ(ellipse2->GetPenColor(), 0x123456u);
    EXPECT_EQ(line2->GetLineEnding(1), GLE_CIRCLE);
    EXPECT_TRUE(line2->IsStyle(8));
    EXPECT_EQ(text2->GetText(), "keep me");
    EXPECT_EQ(text2->GetBoolParam(BP_CENTERED), 1);
    LOGFONT font2 {};
    text2->GetLogfont(font2);
    EXPECT_EQ(font2.lfHeight, 33);
    EXPECT_EQ(font2.lfItalic, 1);
}

// The last text is kept in 511 bytes and a stored face name read into 31:
// a longer one ends on a whole UTF-8 character ("Ä" two bytes, "あ" three).
TEST_F(AnotLayer, longTextsInTheSettingsEndOnAWholeCharacter)
{
    openImage(64, 48);
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    CkGraphOverlay* overlay = annot::FindActiveOverlay(*task, true);
    ASSERT_NE(overlay, nullptr);
    auto* text = defaultOf<CkGraphObjText>(*overlay);
    ASSERT_NE(text, nullptr);
    std::string long_;
    for (int i = 0; i < 300; ++i)
        long_ += "Ä";
    text->SetText(long_.c_str(), TRUE);
    annot::SaveDefaults(*task);
    CkSetting settings(frame, "Annotation");
    EXPECT_EQ(settings.GetString("LastText", ""), long_.substr(0, 510));

    std::string face;
    for (int i = 0; i < 12; ++i)
        face += "あ";
    settings.SetString("FontFaceName", face.c_str());
    const auto fresh = std::make_unique<CkGraphOverlay>(annot::kOverlayKind, nullptr);
    annot::LoadDefaults(*task, fresh.get());
    auto* text2 = defaultOf<CkGraphObjText>(*fresh);
    ASSERT_NE(text2, nullptr);
    LOGFONT font {};
    text2->GetLogfont(font);
    EXPECT_EQ(std::string(font.lfFaceName), face.substr(0, 30));
}

// The program's zoom factor of a window in percent: -3 (one third) gives
// 33, 2 gives 200, no window 100.
TEST_F(AnotLayer, windowZoomInPercent)
{
    const HWND view = openImage(64, 48);
    EXPECT_EQ(pfx::WindowZoomPercent(frame, nullptr), 100);
    EXPECT_EQ(pfx::WindowZoomPercent(frame, view), 100);
    // One third is no zoom of the program's menu: the window's record is
    // given it as another tool's view could have it.
    GetImageWindowRecord(view)->zoom = -3;
    EXPECT_EQ(pfx::WindowZoomPercent(frame, view), 33);
    SetZoomFactor(view, 2);
    EXPECT_EQ(pfx::WindowZoomPercent(frame, view), 200);
    // The overlay takes the window's zoom whenever it is looked up.
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    CkGraphOverlay* overlay = annot::FindActiveOverlay(*task, true);
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->GetZoom(), 200.0);
}

// A macro command that arrives before InterfaceFunction made the task
// makes it and is served.
TEST_F(AnotLayer, aCommandBeforeTheTaskExistsMakesIt)
{
    openImage(64, 48);
    ASSERT_EQ(annot::tool().task(false), nullptr);
    MacroRequest request {};
    request.argCount = 1;
    request.values[0] = 2; // GO_OBJ_RECT
    const int id = MacroExecFunction(frame, 30000, &request, nullptr);
    EXPECT_GT(id, 0);
    EXPECT_NE(annot::tool().task(false), nullptr);
}

// A rectangle on the active image's overlay; the overlay.
CkGraphOverlay* withRectangle(annot::CAnnotTask& task)
{
    CkGraphOverlay* overlay = annot::FindActiveOverlay(task, true);
    if (!overlay)
        return nullptr;
    CkGraphObj* box = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, TRUE);
    overlay->AddObj(box);
    box->MoveObjTo(CPoint(5, 5), FALSE, FALSE);
    box->MoveHandleTo(5, CPoint(20, 15), FALSE, FALSE);
    return overlay;
}

// The burn asks (Yes and No, question, No the default, help context 6):
// No changes nothing, records nothing and answers -12; Yes burns and
// records "VtAnBurn()".
TEST_F(AnotLayer, theUsersAnswerDecidesTheBurn)
{
    const HWND view = openImage(64, 48);
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    CkGraphOverlay* overlay = withRectangle(*task);
    ASSERT_NE(overlay, nullptr);
    ResetStatementBuffer();
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    EXPECT_EQ(annot::BurnActiveOverlay(*task, true), annot::kBurnDeclined);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].type, 292u);
    EXPECT_EQ(overlay->GetObjCount(GO_ALL), 1);
    EXPECT_EQ(RecordedText().find("VtAnBurn"), std::string::npos) << RecordedText();
    EXPECT_EQ(record->undoSlots[0].kind, -1) << "no undo step for a burn declined";
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    EXPECT_EQ(annot::BurnActiveOverlay(*task, true), annot::kBurnDone);
    // One undo step in the Edit menu.
    EXPECT_EQ(record->undoSlots[0].kind, 1);
    EXPECT_EQ(record->undoSlots[1].kind, -1);
    EXPECT_EQ(overlay->GetObjCount(GO_ALL), 0);
    EXPECT_NE(RecordedText().find("VtAnBurn()"), std::string::npos) << RecordedText();
}

// The burn's question, its undo title and the property sheet's caption
// are the tool's string table entries 34000, 34002 and 34001, in Japanese
// like the tool window's own texts.
TEST_F(AnotLayer, theBurnAndThePropertySheetSpeakTheToolWindowsLanguage)
{
    const HWND view = openImage(64, 48);
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    CkGraphOverlay* overlay = withRectangle(*task);
    ASSERT_NE(overlay, nullptr);
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    ASSERT_EQ(annot::BurnActiveOverlay(*task, true), annot::kBurnDone);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    const HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&annot::BurnActiveOverlay));
    const std::string question = vtutil::LoadText(module, annot::kBurnQuestion);
    const std::string caption = vtutil::LoadText(module, annot::kSheetCaption);
    const std::string undo = vtutil::LoadText(module, annot::kUndoTitle);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, question);
    EXPECT_EQ(overlay->GetPropSheetTitle(), caption);
    ASSERT_NE(record->undoSlots[0].menuText, nullptr);
    EXPECT_NE(std::string(record->undoSlots[0].menuText).find(undo), std::string::npos)
        << record->undoSlots[0].menuText;
    // "注釈" (annotation), the word of the tool window's caption.
    for (const std::string& t : {question, caption, undo})
        EXPECT_NE(t.find("注釈"), std::string::npos) << "'" << t << "'";
}

// Pixels the burn cannot write (a two-level image): the objects stay,
// nothing is recorded, the burn and the commands that draw straight into
// the pixels answer -14.
TEST_F(AnotLayer, aFailedBurnAnswersItsOwnCode)
{
    openImage(64, 48, IMC_BILEVEL);
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    CkGraphOverlay* overlay = withRectangle(*task);
    ASSERT_NE(overlay, nullptr);
    ResetStatementBuffer();
    EXPECT_EQ(annot::BurnActiveOverlay(*task, false), annot::kBurnFailed);
    EXPECT_EQ(overlay->GetObjCount(GO_ALL), 1);
    EXPECT_EQ(RecordedText().find("VtAnBurn"), std::string::npos) << RecordedText();

    const RECT box {5, 5, 20, 15};
    MacroRequest request {};
    request.argCount = 2;
    request.values[0] = reinterpret_cast<LONG_PTR>(&box);
    request.flags[0] = MACRO_ARG_IN;
    request.sizes[0] = sizeof box;
    request.values[1] = 1;
    EXPECT_EQ(MacroExecFunction(frame, 30420, &request, nullptr), annot::kBurnFailed); // VtAnotBox
    EXPECT_EQ(overlay->GetObjCount(GO_ALL), 1);
}

// The task's events as the program sends them: the show operation records
// what it does, the tools' close hides the window, the help context is 6
// and 7 after a double click on an image, the paint before the program's
// draws nothing.
TEST_F(AnotLayer, theTaskAnswersTheProgramsEvents)
{
    const HWND view = openImage(64, 48);
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    ResetStatementBuffer();
    ASSERT_TRUE(task->OnShowTaskDlg(TRUE));
    ASSERT_NE(task->dialog(false), nullptr);
    EXPECT_TRUE(IsWindowVisible(task->dialog(false)->hwnd()));
    EXPECT_NE(RecordedText().find("VtAnShow(1)"), std::string::npos) << RecordedText();
    int help = 0;
    task->ClientProc(view, 0, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(help, annot::kHelpTool);

    ASSERT_NE(annot::FindActiveOverlay(*task, true), nullptr);
    task->ClientProc(view, 0, 0, WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 3));
    task->ClientProc(view, 0, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(help, annot::kHelpObject);
    EXPECT_EQ(task->ClientProc(view, 0, 0, WM_PAINT, 0, 0), -1);

    ResetStatementBuffer();
    task->ClientProc(view, 0, 0, TE_CLOSE_TOOLS, 0, 0);
    ASSERT_NE(task->dialog(false), nullptr);
    EXPECT_FALSE(IsWindowVisible(task->dialog(false)->hwnd()));
    EXPECT_NE(RecordedText().find("VtAnShow(0)"), std::string::npos) << RecordedText();
}

// The overlays belong to the images, but only the task frees them (at an
// image window's close): when the task ends (the program exits, the tool is
// unloaded) it takes the overlays of the open images along and leaves their
// tags empty, so none is left behind and none points into freed memory.
TEST_F(AnotLayer, theEndOfTheTaskTakesTheOverlaysOfOpenImagesAlong)
{
    const HWND first = openImage(40, 30);
    annot::CAnnotTask* task = annot::tool().task(true);
    ASSERT_NE(task, nullptr);
    ASSERT_NE(annot::FindActiveOverlay(*task, true), nullptr);
    const HWND second = openImage(50, 20);
    ASSERT_NE(annot::FindActiveOverlay(*task, true), nullptr);
    const LONG images[] = {pfx::WindowImage(frame, first), pfx::WindowImage(frame, second)};
    for (LONG image : images)
        ASSERT_NE(annot::AttachedOverlay(image), nullptr);

    annot::tool().dropTask();
    for (LONG image : images) {
        bool missing = false;
        EXPECT_EQ(annot::AttachedOverlay(image, &missing), nullptr);
    }
}

} // namespace
} // namespace anottest

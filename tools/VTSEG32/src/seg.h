// The colour segmentation tool VTSEG32: the tool object that holds the
// library's state, the result codes of its commands and what every part
// of the tool asks of the program (main window, recording, messages).
//
// The parts of the tool, one header each:
//   segmodel.h    the per-image record: levels, class table, classification
//   segtags.h     the tagged data of an image: active mask, shown image, display table
//   segfile.h     range files (*.rge): load, merge, save
//   segpreview.h  the preview of the classes over the image window
//   segmask.h     masks made from the classes
//   segcube.h     the colour cube: selection and classification
//   segtool.h     opening the tool, records of images, the active mask export
//   segsheet.h    the property sheet, its load/save dialog, its settings
//   segctl.h      the controls both pages share, the sheet's drawing tools
//   histpage.h    the histogram page
//   histdraw.h    what the histogram page draws
//   cubepage.h    the colour cube page
#ifndef VTSEG32_SEG_H
#define VTSEG32_SEG_H

#include "corimg.h"
#include "cubepage.h"
#include "histdraw.h"
#include "histpage.h"
#include "kspfx/tool.h"
#include "segctl.h"
#include "segsheet.h"
#include "vtproto/segprop.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace seg {

// Result codes of the macro commands.
inline constexpr LONG kNotServed = -5;   // unknown command; a command the image class does not take
inline constexpr LONG kNoImage = -6;     // no active image (window)
inline constexpr LONG kBadArgument = -7; // an argument out of range; nothing changed
inline constexpr LONG kNoMemory = -999;  // memory or an area could not be had
inline constexpr LONG kNoRecord = -1000; // no record can be made (bilevel image, no memory)

inline constexpr int kHelpTopic = 270;
inline constexpr int kCountingCode = 200; // toolCode of the Count/Size tool's variant

// Mouse tools of the pages (activeTool).
inline constexpr int kPickTool = 1062;
inline constexpr int kSubtractTool = 1063;

// What a record's histogram was counted from: it is counted again when any
// of it differs.
struct HistogramSource {
    const double* histogram = nullptr; // the record's block it was counted into
    CORIMG image = -1;
    uint64_t stamp = 0; // the change stamp of the image's current frame
    int type = -1, colorModel = -1, levels = 0, channels = 0;
    double levelWidth = 0.0, levelOrigin = 0.0;
    bool operator==(const HistogramSource&) const = default;
};

// The tool object: the library's state (one per loaded library).
class SegTool : public pfx::Tool {
public:
    ~SegTool() override;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The record the macro command being served works on (set by
    // beginCommand: the active image's, made when missing).
    CSegProp* prop = nullptr;

    int toolCode = -1;          // code of the last InterfaceFunction call; 200 the counting variant
    int clientSlot = -1;        // the tool slot of the client procedure, -1 until registered
    HWND clientMain = nullptr;  // the main window it is registered with
    int pickSlot = -1;          // the slot registered while a mouse tool of a page is armed
    int lastPageCount = 1;      // pages of the sheet built last
    bool takeMacroName = false; // VtSegNew's name goes to the next AddClass
    HWND sheet = nullptr;       // the property sheet, null while closed
    HWND loadSaveWindow = nullptr;
    int cubeDivisionCount = -1; // divisions of every cube, -1 until a cube is made
    bool saidNoSheet = false;   // the missing sheet said once
    // Every record made and not yet freed with its image: those left when
    // the library goes are freed with it.
    std::set<CSegProp*> records;
    // The source of each record's histogram while it is known current.
    std::map<const CSegProp*, HistogramSource> histograms;

    // The property sheet and its pages.
    SheetState sheetState;
    SegDrawingTools drawing;
    HistPageState histPage;
    HistDrawState histDraw;
    CubePageState cubePage;
};

SegTool& tool();

// The program's main window of the latest entry call.
HWND MainWindow();
// The open sheet's current page, null without a sheet.
HWND CurrentPage();
bool SheetOpen();
// Whether a macro runs (messages then go to the error output).
bool MacroRunning();
// A statement for the macro being recorded.
void Record(const std::string& statement, int kind = MACRO_KIND_RESULT);
// The tool's texts shown to the user (the caption: the first part of the
// sheet title and the caption of its message boxes).
inline constexpr const char* kTextCaption = "色抽出";
inline constexpr const char* kTextCannotLoad
    = "ﾚﾝｼﾞ設定をﾛｰﾄﾞできません｡異なる画像ﾃﾞｰﾀ形式を設定している可能性があります｡";
inline constexpr const char* kTextGoOn = "操作を続ける場合は、ﾚﾝｼﾞを設定してから「続ける」ﾎﾞﾀﾝをｸﾘｯｸして下さい。";
inline constexpr const char* kTextOverlap = "他のﾚﾝｼﾞと重複するので\nﾚﾝｼﾞを設定できません。";
inline constexpr const char* kTextGreyScaleTaken
    = "ｸﾞﾚｲｽｹｰﾙ全体に既にﾚﾝｼﾞ設定が\n割り当てられてますので\n新たなｸﾗｽを追加できません。";
const char* Caption();
// A warning to the user: a box owned by the sheet (or the main window);
// while a macro runs the text goes to the error output.
void Warn(const std::string& text);
// The name of a macro command of the tool ("VtSegNew" ...).
const char* CommandName(int command);
// Says why a command refused and answers the code.
LONG Refuse(const char* command, LONG code, const std::string& why);

// The active image and window of the program, -1 / null when none.
CORIMG ActiveImage();
HWND ActiveWindow();
// The image type code, -1 for a bad image.
int TypeOf(CORIMG image);

} // namespace seg

#endif // VTSEG32_SEG_H

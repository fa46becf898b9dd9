// The save dialog of the histogram window's file commands.  The dialog's
// boxes change a copy of the file-output bits: only OK makes them the
// tool's.
#include "savedlg.h"

#include "hist.h"

#include "kspfx/export.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <iterator>

namespace vthist {

namespace {

// Carries one save or append command from its menu number to a written file. The command picks
// data or statistics, the file dialog edits a copy of the output bits, and after OK the path is
// completed, split and remembered before the writer gets it. Folder, name and bits live in the
// task rather than in the record, so the histogram windows share them. A statement is recorded
// only when the writer answers 0.
constexpr DWORD kBaseFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK;
constexpr unsigned kOutputBits = kHeader | kLegend | kXAxis;

using namespace vtutil::styles;

const VtDlgItem kSaveItems[] = {
    {kHeaderBox, "BUTTON", "ヘッダー", kCheck | WS_GROUP, 0, 8, 4, 50, 10},
    {kLegendBox, "BUTTON", "凡例", kCheck, 0, 62, 4, 44, 10},
    {kXAxisBox, "BUTTON", "X軸", kCheck, 0, 110, 4, 44, 10},
};

const VtDlgTemplate kSaveTemplate = {"SaveTemplate", 0, "", WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT, 0, 0, 204,
    18, kSaveItems, static_cast<int>(std::size(kSaveItems)), "ＭＳ Ｐゴシック", 9};

const vtutil::DialogTemplates g_saveTemplates {&kSaveTemplate};

// The boxes and the bits they stand for.
constexpr graphwin::OutputBox kBoxes[] = {{kHeaderBox, kHeader}, {kLegendBox, kLegend}, {kXAxisBox, kXAxis}};

} // namespace

SaveOutcome SaveHistogramWithDialog(HistoTask& task, HistoWindow& record, int command)
{
    // The two tests are independent: 1007 gives data false and append true, so statistics are
    // added to a file.
    const bool data = command == 1002 || command == 1005;
    const bool append = command == 1005 || command == 1007;
    HWND window = record.view.dialog ? record.view.dialog : record.mainWindow;
    // References into the task, so the assignments after OK are what remembers the choice. Data
    // and statistics each keep their own pair.
    std::string& folder = data ? task.dataFolder : task.statsFolder;
    std::string& name = data ? task.dataName : task.statsName;

    char file[260] = {};
    std::snprintf(file, sizeof file, "%s", name.c_str());
    graphwin::OutputChoice choice {task.fileBits & kOutputBits, kBoxes, false};

    const graphwin::SaveFileDialog dialog {.owner = record.mainWindow,
        .alsoDisabled = window,
        .boxes = &kSaveTemplate,
        .hook = &dlgFileHistoOptions,
        .filter = "*.HST\0*.hst\0",
        .title = data ? "ﾋｽﾄｸﾞﾗﾑを保存" : "統計を保存",
        .defaultExtension = "hst",
        .flags = kBaseFlags,
        .tool = "histogram"};
    if (!graphwin::AskOutputFile(dialog, append, folder, choice, file))
        return SaveOutcome::Cancelled;

    std::string path(file);
    // The dot is looked for only behind the last separator. "C:\a.b\run" becomes "C:\a.b\run.hst",
    // while "C:\a.b\run.txt" stays as it is.
    const size_t cut = path.find_last_of("\\/");
    // A name without an extension gets the filter's.
    if (path.find('.', cut == std::string::npos ? 0 : cut + 1) == std::string::npos)
        path += ".hst";
    // The folder keeps its trailing separator. A bare name leaves the remembered folder unchanged.
    if (cut != std::string::npos) {
        folder = path.substr(0, cut + 1);
        name = path.substr(cut + 1);
    } else {
        name = path;
    }
    // Bits outside the three boxes pass through untouched. This comes before the write, which
    // takes its flags from the updated value, so the choice stays even when the write fails.
    task.fileBits = static_cast<WORD>((task.fileBits & ~kOutputBits) | (choice.bits & kOutputBits));

    const unsigned flags = (data ? kData : kStats) | (append ? kAppend : 0u) | (task.fileBits & kOutputBits);
    const int result
        = data ? WriteHistogramData(task, path, record, flags) : WriteHistogramStats(task, path, record, flags);
    if (result != 0) {
        std::fprintf(stderr, "Vistrel Prime: histogram: the %s could not be written to \"%s\"\n",
            data ? "histogram data" : "histogram statistics", path.c_str());
        return SaveOutcome::Failed;
    }
    RecordWindowStatement(record, graphwin::FileSaveStatement("VtHst", path, graphwin::SaveFlagNames(flags)));
    return SaveOutcome::Written;
}

} // namespace vthist

PFX_EXPORT(UINT_PTR, dlgFileHistoOptions, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), 0)
{
    return graphwin::OutputOptionsHook(dialog, message, wParam, lParam);
}

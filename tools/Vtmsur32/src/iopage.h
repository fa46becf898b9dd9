// The input/output page of the tool window and the output of the tables:
// the feature table, the statistics table or the measurement table of the
// current image sent to the clipboard, the spreadsheet transfer, a text
// file (new or appended), the printer or the main program's output window,
// or handed over as a text block.
//
// The tables' text is made from the document itself, so that a macro
// without the tool window on the screen outputs the same text the pages
// show.  Printing prints the page's grid and needs the tool window.
#ifndef VTMSUR32_IOPAGE_H
#define VTMSUR32_IOPAGE_H

#include "measexport.h"
#include "measwindow.h"

#include <string>

namespace vtmsur {

inline constexpr int kInputOutputTemplate = 151;

// The page's controls.
inline constexpr int kIdLoadFeatures = 1022;
inline constexpr int kIdSaveFeatures = 1023;
inline constexpr int kIdOutputNow = 1024;
inline constexpr int kIdTransferOptions = 1025;
inline constexpr int kIdToClipboard = 1030;   // 1030-1035: the destinations 0-5
inline constexpr int kIdTableFeatures = 1093; // 1093-1095: the tables 0-2
inline constexpr int kIdLoadAsTemplate = 2042;

// The codes of the tool's file messages besides those of measexport.h.
inline constexpr int kFileErrorNothing = 1; // nothing to output (no table, nothing read)
inline constexpr int kFileErrorFormat = 3;
inline constexpr int kFileErrorVersion = 4;
inline constexpr int kFileErrorRead = 5;

struct OutputOutcome {
    bool ok = false;
    int fileError = 0;       // set on a failure of a file or of the table
    std::string why;         // in words, on a failure
    HGLOBAL block = nullptr; // destination kOutMemory: the text, the caller's to free
};

// The text of a table of the task's current document (TableText); false
// without a document.
bool TableTextOf(MeasurementTask& task, int kind, std::string& text);

// One output of a table (kind 0-2) to a destination (0-5, 100); `path` for
// the files.  Recorded as VtMeasSaveData unless a macro runs or the text
// goes to the caller.
OutputOutcome SaveTableData(MeasurementTask& task, int kind, int destination, const std::string& path);

// The text-file dialog of an output ("データを保存"): a new file asked
// with the overwrite prompt, an appended one starting at `path`; false
// when cancelled.
bool ChooseTextFile(HWND owner, std::string& path, bool append);

// The text block of a table for the report interface; null when there is
// none.
HGLOBAL GetTableText(MeasurementTask& task, int kind);

// The message of a file error (2-6) with the caption, or a beep while a
// macro runs; nothing for codes 0 and 1.
void ReportFileError(MeasurementTask& task, HWND owner, int fileError, const char* caption);

// The page as its tests see it.
class InputOutputPage : public MeasurementPage {
public:
    virtual int OutputData() const = 0;
    virtual int OutputDest() const = 0;
    virtual std::string OutputFileName() const = 0;
    virtual bool LoadAsTemplate() const = 0;
    virtual int LastFileError() const = 0;
};

} // namespace vtmsur

#endif // VTMSUR32_IOPAGE_H

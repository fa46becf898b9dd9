// Image operations and background correction: the operation table, the
// settings of a dialog or a command, the tool state of a main window, and
// the functions the files of this part call on one another.
//
// Files:
//   opsstate.cpp    the tool state, the stored settings of section "OPSLIB",
//                   OpenOpsTool, OpsClientProc
//   opsmacro.cpp    OpsMacroExecFunction (15000-15070), template mode
//   opsengine.cpp   the operation table, the operands, ApplyOperation
//   opsdialog.cpp   the operations dialog
//   background.cpp  background correction: its dialog and apply routine
#ifndef VTFLT32_OPS_H
#define VTFLT32_OPS_H

#include "flt.h"

#include <cstdint>
#include <string>

namespace flt {

// ---- The operation table ----------------------------------------------------------

enum OperationFlag : unsigned {
    kOpWithNumber = 0x01,    // offered when the second operand is a number
    kOpWithImage = 0x02,     // offered with an image as second operand
    kOpTwoImageLogic = 0x04, // not offered for floating-point first operands
    kOpScaled = 0x10,        // the scaling factor applies to the result ("#s")
    kOpOffset = 0x20,        // the offset is added to the result ("#o")
    kOpLogic = 0x40,         // logic entries and statements, integer number
    kOpOneOperand = 0x80,    // no second operand
    kOpExponent = 0x100,     // the number is an exponent: not negative
    kOpNumerator = 0x200,    // the scaling factor is the numerator ("#v")
};

struct OperationRow {
    UINT nameId;          // the name shown in the list (string table)
    int button;           // the operation's push button in the dialog
    int code;             // the library's code (logic or arithmetic, by kLogic)
    const char* constant; // the macro constant written into statements
    unsigned flags;       // OperationFlag
    const char* formula;  // the description's formula label
};

constexpr int kOperationRows = 22;
constexpr int kDefaultOperation = 1010; // Add
constexpr int kSetRow = 6;
constexpr int kDirectConversionBit = 1024; // bit 10 of an operation code

// The rows in table order.
const OperationRow* OperationTable();
// Row lookups, scanning from the first row; -1 when none matches.
int RowOfButton(int button);
int RowOfName(const std::string& shownName);
// The first row of the kind (logic or arithmetic) that carries `code`
// (logic code 6: the Set row); row 0 (AND) when none does.
int RowOfCode(int code, bool logic);
// The shown name of a row (its string).
std::string RowName(int row);

// ---- Settings and state -------------------------------------------------------------

// Destinations (the dialog's radio button ids).
constexpr int kToFirstOperand = 208;
constexpr int kToNewImage = 209;
constexpr int kToFloatImage = 210;

// The settings of one dialog, or a command's local copy (plain data).
struct OpsSettings {
    HWND dialog;           // null while none is open
    int operation;         // the button id of the selected row
    int numberMode;        // 1: the second operand is a number
    uint16_t intValues[3]; // number operand of logic operations, per channel
    double realValues[3];  // number operand of arithmetic operations
    int destination;       // kToFirstOperand, kToNewImage, kToFloatImage
    HWND first;            // image window of the first operand
    HWND second;           // image window of the second operand, null none
    double offset;         // added to the result of the kOpOffset rows
    double scale;          // factor of the kOpScaled rows, numerator of 1/x
    double blackLevel;     // background correction only
    int backMethod;        // background correction only: 1 subtract, 0 divide
    int direct;            // 1: another type is converted by copying values
    int lastActive;        // 1: the operations dialog was activated last
};

// The tool state of a main window: a zero-filled configuration block of the
// window named "OPSENVPTRLO".  The dialogs' records are made with new by
// OpenOpsTool before the dialog is created; the dialog's destruction writes
// its settings, deletes its record and clears `ops` / `back`.
struct OpsToolState {
    HWND app;
    int clientSlot; // -1 until the client procedure is registered
    ProgressCallback progress;
    OpsSettings* ops;  // the operations dialog's record, null when closed
    OpsSettings* back; // the background dialog's record, null when closed
};

// The settings of a new record: operation Add, image mode, offset 0,
// scale 1, destination the first operand, no operands, background method
// subtract.
OpsSettings DefaultOpsSettings();

// ---- opsstate.cpp -------------------------------------------------------------------

OpsToolState* FindOpsState(HWND app);
OpsToolState* GetOrCreateOpsState(HWND app);
// Closes both dialogs, unregisters the client and frees the state.
void ReleaseOpsState(HWND app);
// The operation keys of "OPSLIB" read over / written from a record.
void ReadOpsSettings(HWND app, OpsSettings& settings);
void WriteOpsSettings(HWND app, const OpsSettings& settings);
// Registers OpsClientProc once per state.
void RegisterOpsClient(OpsToolState& state);
// Application-modal message box of the tool's dialogs: owned by the
// dialog, the main window disabled while it shows (headless: standard
// error); the text is a string id.
void OpsMessage(HWND app, HWND dialog, UINT textId);
// WM_ACTIVATE of the operations (`lastActive` 1) or the background (0)
// dialog: when it is activated, the one the operations dialog remembers as
// last active, the program's front window and the tool's slot the active
// one.
void OpsDialogActivated(HWND dialog, const OpsToolState& state, WPARAM wParam, int lastActive);

// ---- opsengine.cpp ------------------------------------------------------------------

// The undo, open and error results of the operand routines.
constexpr int kNoOperand = -985;
constexpr int kAreaNotOpened = -998;
constexpr int kNoResultImage = -999;

// Performs the record's operation (from the dialog, or a command without
// one).  0 on success, else the failure (kNoOperand, kAreaNotOpened,
// kNoResultImage, or the library's code); on failure the images and the
// recording are as before the call.
int ApplyOperation(const OpsSettings& settings, HWND dialog, OpsToolState& state);

// The first operand opened read-write over its area of interest (borrowing
// the second operand's when it has none), or a copy of it in a new image
// for the new-image destinations.  *rect receives the area's inclusive
// rectangle, *newImage the new image (-1 for kToFirstOperand).
int OpenFirstOperand(HWND app, const OpsSettings& settings, CORAREA* area, RECT* rect, CORIMG* newImage);
// The second operand's frame `frame` (-1: its current frame) opened
// read-only over its area of interest, or over `rect` when it has none.
int OpenSecondOperand(HWND app, const OpsSettings& settings, const RECT& rect, int frame, CORAREA* area);
// A new image of `type` holding the area (the working range's frames when
// the area's image has its range on), with the image's and the frames'
// properties.  -1 when it cannot be made.
CORIMG CopyAreaToNewImage(CORAREA area, int type);

// ---- opsdialog.cpp ------------------------------------------------------------------

// Creates the modeless operations dialog for state.ops (owner the main
// window); null when it cannot be made.
HWND CreateOpsDialog(OpsToolState& state);
// The operation list and layout, with or without rebuilding the list.
void UpdateOpsDialog(HWND dialog, OpsSettings& settings, bool rebuild);
// The read-only description: the formula with the operands' names.
void BuildOperationLabel(HWND dialog, const OpsSettings& settings);
// The two operand lists from the image windows (event 0, 546 or 2001).
void FillOperandLists(HWND dialog, OpsSettings& settings, int event);
// The description text itself (for the label and the tests).
std::string OperationLabelText(HWND app, const OpsSettings& settings);

// ---- background.cpp -----------------------------------------------------------------

HWND CreateBackDialog(OpsToolState& state);
void ReadBackSettings(HWND app, OpsSettings& settings);
void WriteBackSettings(HWND app, const OpsSettings& settings);
// Corrects the record's first operand with its background; 0 on success,
// else the failure; on failure the image and the recording are as before.
int ApplyBackgroundCorrection(HWND dialog, OpsSettings& settings, OpsToolState& state);
void FillBackgroundList(HWND dialog, OpsSettings& settings, int event);
void ShowBackgroundFrameText(HWND dialog, HWND app);
// The background dialog's part of the client procedure's events.
void BackDialogEvent(OpsToolState& state, int event, WPARAM wParam, LPARAM lParam);
// Refreshes the dialog's controls from its record (template mode).
void RefreshBackDialog(HWND dialog, OpsSettings& settings);

} // namespace flt

#endif // VTFLT32_OPS_H

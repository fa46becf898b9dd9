// The type conversion dialogs and what they share with the menu commands
// (convdialogs.cpp) and the template mode of the macro commands
// (convmacro.cpp): the command's state record, the dialogs opened over the
// main window, the section of the program's INI file.
#ifndef VTCONV32_CONVDIALOG_H
#define VTCONV32_CONVDIALOG_H

#include "engine.h"
#include "tool.h"

#include <string>

namespace conv {

// Colour reduction choices: the radio button ids of COLORREDUCTION.
enum ColourChoice { kChoiceMColor = 99, kChoiceMedian = 100, kChoicePseudo = 101 };

// Scaling methods of the conversion library (target code OR method).
constexpr int kMethodShift = 0;
constexpr int kMethodCopy = 0x400;
constexpr int kMethodMultiply = 0x800;

// The state record of one command, shared with its dialogs.  The dialogs
// find it through the main window's extra window word at byte offset 4
// (the init parameter when the owner has no such word).
struct ConversionDialogState {
    int width = 0;
    int height = 0;
    int dpi = 72;
    int choice = kChoiceMColor;
    int colours = 256;
    int start = 0;
    int end = 255;
    bool pseudoAllowed = false;
    char menuText[64] = "";
    char title[260] = "";
    HWND app = nullptr;
    CORAREA area = nullptr; // the area converted: optimise reads its histogram
    CORIMG image = -1;
    // The range dialogs start from the image's display range (menu
    // commands); a macro in template mode shows the command's own values.
    bool rangeFromDisplay = true;
    // SELECTDITHERBOX.
    int outputDpi = 300;
    int halftoneStyle = 0;
    int halftoneScreen = 0;
    // The dialog's own bookkeeping.
    bool quiet = false; // texts being set by the dialog itself
};

// Dialog names.
extern const char* const kPromotionScale;
extern const char* const kSelect12BitRange;
extern const char* const kSelect16BitRange;
extern const char* const kSelect16To12BitRange;
extern const char* const kColourReduction;
extern const char* const kSelectDither;

// Opens the named dialog modally over the main window with the record in
// the window word (restored afterwards); 1 confirmed, 0 cancelled.
INT_PTR OpenConversionDialog(HWND app, const char* name, ConversionDialogState& state);

// The section of the program's INI file.
int ReadSetting(HWND app, const char* key, int fallback);
void WriteSetting(HWND app, const char* key, int value);

// The validation of COLORREDUCTION over the record: 0, or the text id of
// the warning (1017 colours, 1018 start, 1019 end, 1020 too few indices)
// with its number in *argument.
UINT ValidateColourReduction(ConversionDialogState& state, int* argument);

// Texts of the dialogs and the operation texts.
constexpr UINT kTextAfter = 1022;
constexpr UINT kTextCopyAs = 1023;
constexpr UINT kTextDuplicate = 1024;
std::string TypeName(int type);

// What only the in-process tests reach (ConvDialogTestEntries): the
// library's own remembered ranges and failure hook.
struct DialogTestEntries {
    RememberedRanges& (*remembered)();
    TestHook& (*hook)();
};

} // namespace conv

VT_EXPORT const conv::DialogTestEntries* ConvDialogTestEntries(void);

#endif // VTCONV32_CONVDIALOG_H

// State of one numeric edit control and the helpers its window procedure
// (ksedit.cpp), the keystroke filter of its inner edit (filter.cpp) and its
// painting (buttons.cpp) share.
#ifndef KSEDIT_INTERNAL_H
#define KSEDIT_INTERNAL_H

#include "ksedit.h"

#include <string>

namespace ksedit {

// Which button the left mouse button holds down.
enum Pressed : WORD { kNone = 0, kOk = 1, kCancel = 2, kUp = 3, kDown = 4 };

// The characters the inner edit takes as "step up" and "step down".
constexpr WPARAM kStepUp = 38;
constexpr WPARAM kStepDown = 40;

constexpr UINT_PTR kRepeatTimer = 1;

struct Control {
    HWND self = nullptr;
    HWND edit = nullptr;
    WNDPROC editProc = nullptr; // the inner edit's own procedure
    HFONT font = nullptr;
    HBITMAP buttons = nullptr; // 3s x 2s: OK, Cancel, spin; released row above pressed row
    int buttonsSize = 0;       // s of `buttons`
    WORD pressed = kNone;
    bool editing = false;
    WORD textLimit = 12;
    std::string startText;    // the text when typing began
    std::string acceptedText; // the last text the filter accepted
    double minimum = 0.0;
    double maximum = 100.0;
    double tempStep = 0.0; // reset by typing; used instead of the increment when nonzero
    double increment = 1.0;
    DWORD pressTime = 0; // when a spin button went down
};

Control* controlOf(HWND self);
DWORD styleOf(const Control& c);
bool isText(const Control& c);
bool isReal(const Control& c);

void notify(const Control& c, WORD code);
void beep();

// Text rules: characters that may stand in a numeric field, and the number
// a text reads as (its longest numeric prefix, 0 without one; false when
// that number does not fit a double).
bool acceptable(const std::string& text, bool real);
bool readNumber(const std::string& text, double& value);
bool validText(const Control& c, const std::string& text);
std::string formatValue(const Control& c, double value);

std::string fieldText(const Control& c);
void setFieldText(Control& c, const std::string& text);
// The number in the field (the last accepted text's when the field holds
// something else); false when neither reads.
bool fieldValue(const Control& c, double& value);
bool inRange(const Control& c, const std::string& text);

void beginEditing(Control& c);
void endEditing(Control& c);
// One step up (+1) or down (-1): beeps and changes nothing outside the range.
void stepValue(Control& c, int direction);

// Layout and painting (buttons.cpp).
int buttonSize(int height);
int captionWidth(const Control& c, int width);
int buttonsWidth(const Control& c, int buttonSize);
void layout(Control& c);
void paint(Control& c, HDC dc);
void acquireDitherBrushes();
void releaseDitherBrushes();
void freeButtons(Control& c);
// A polygon filled with `inside` and outlined in `edge`.
void fillPolygon(HDC dc, const POINT* points, int count, COLORREF inside, COLORREF edge);

} // namespace ksedit

#endif

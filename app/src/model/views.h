// What the model asks of the windows.  The model never includes a header of
// the user interface; the few things it must tell the windows or read from
// their geometry are declared here and implemented by the user interface
// (tools toolbar, status bar, view layout).
#ifndef VTWIN32_MODEL_VIEWS_H
#define VTWIN32_MODEL_VIEWS_H

#include "vtsys/windows.h"

struct ImageWindowRecord;

// Selects the AOI tool of a shape (1 rectangle, 2 ellipse, 3 irregular,
// 4 multiple) on the tools toolbar and in the active image window; state 0
// releases it.  -1/-1 runs the AOI command.  Returns the previous AOI type.
int SelectAoiTool(int shape, int state);

// The main window's caption with " - text" after the program name (none for
// null).
void SetMainTitle(const char* text);
// The next alternation of the caption starts with the marked title again.
void ResetMainTitleAlternation();

// The window rectangle of an image rectangle under the window's zoom and
// scroll position.
void ImageToWindowRect(const ImageWindowRecord* record, int left, int top, int right, int bottom, RECT* out);

#endif

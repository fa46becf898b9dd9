// The application request dispatcher: MSG_APP_REQUEST sent to the main
// window with a request code in wParam and one argument in lParam.
#ifndef VTWIN32_REQUEST_DISPATCH_H
#define VTWIN32_REQUEST_DISPATCH_H

#include "vtsys/windows.h"

LRESULT DispatchAppRequest(HWND mainWindow, WPARAM code, LPARAM lParam);

#endif

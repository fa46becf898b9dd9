// A tool module with a request wrapper of its own.
#include "vtproto/appmsg.h"

LRESULT appRequest(HWND app, UINT code, LPARAM argument)
{
    return SendMessage(app, MSG_APP_REQUEST, code, argument);
}

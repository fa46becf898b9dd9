// A tool module that dispatches its macro commands by hand.
LONG serve(HWND mainWindow, int command, const MacroRequest* request)
{
    switch (command) {
    case 10010:
        return show(mainWindow, request);
    default:
        return -5;
    }
}

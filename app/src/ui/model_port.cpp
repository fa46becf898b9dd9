#include "ui/model_port.h"

#include "model/port.h"
#include "ui/progress.h"
#include "ui/imagewin.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "ui/zoom.h"

void InstallUserInterfacePort()
{
    ModelPort port;
    port.selectAoiTool = [](int shape, int state) { SelectAoiTool(shape, state); };
    port.showMainTitle = [](const char* text) {
        SetMainTitle(text);
        ResetMainTitleAlternation();
    };
    port.imageToWindowRect = &ImageToWindowRect;
    port.openResultWindow = [](int image) { OpenImageWindow(nullptr, image, NextUntitledName(nullptr, nullptr), 0); };
    port.retitleSequence = [](HWND view) { SetSequenceTitle(view, 0); };
    port.refreshSequence = &RefreshSequenceWindow;
    port.imageViews = &ImageViewsInOrder;
    port.progress = [] { return GetProgressCallback() ? GetProgressCallback() : &AppProgressCallback; };
    port.ask = [](HWND owner, const Question& question) {
        return MessageBox(owner, question.text.c_str(), question.caption.c_str(), question.style);
    };
    InstallModelPort(port);
}

// The document, view and frame classes of the image windows.
#ifndef VTWIN32_IMAGEWIN_CLASSES_H
#define VTWIN32_IMAGEWIN_CLASSES_H

#include "appfw/doc.h"
#include "appfw/frame.h"
#include "ui/imagewin.h"

#include <string>

// The document owns the core image of one image window.
class CVtwinDoc : public appfw::Document {
public:
    CVtwinDoc();
    ~CVtwinDoc() override;

    int image = -1;

    void deleteContents() override;
    bool onNewDocument() override;
    bool onOpenDocument(const std::string& path) override;
    bool canCloseFrame(appfw::FrameWnd* frame) override;
};

class CVtwinView : public appfw::View {
public:
    CVtwinView();

    CVtwinDoc* vtDocument() const;
    void onInitialUpdate() override;
    void onDraw(HDC dc) override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;

    int initialising = 1;

protected:
    bool preCreateWindow(CREATESTRUCT& cs) override;

private:
    void draw(HDC dc, const RECT& update);
    void onSize(UINT type, int cx, int cy);
};

class CVtMDIChildWnd : public appfw::MdiChildWnd {
public:
    CVtMDIChildWnd();
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void onUpdateFrameMenu(bool activate, HWND activateWnd, HMENU menuAlt) override;

private:
    void onMdiActivate(HWND deactivated, HWND activated);
};

// The template every image window is made from (created on first use).
appfw::MultiDocTemplate* ImageDocTemplate();
// Skip-next-move flag: true once when it was set (and clears it).
bool TakeSkipNextFrameMove();
// Closes the record of a view without asking or recording (the window is
// going away).
void ReleaseImageWindow(HWND view);
// The document of a view window, or null.
CVtwinDoc* DocumentOfView(HWND view);
// The record's title: the name cut to IMAGEWIN_TITLE_MAX, trailing blanks
// dropped.
void StoreImageWindowTitle(ImageWindowRecord* record, const std::string& name);
// A text attribute of a core image (file name, format, ...); empty for no
// image or an attribute it does not have.
std::string ImageTextAttribute(int image, int code);

#endif

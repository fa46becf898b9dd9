// The image document and the template the image windows are made from.
#include "ui/imagewin_classes.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "corimg.h"
#include "ui/newimage.h"
#include "ui/progress.h"
#include "vtfile32.h"
#include "vtutil32.h"

#include <memory>

namespace {

// Ties each image window to the core image it shows. The document creates, loads and frees that
// image, and one shared template builds document, frame and view together. Closing goes through
// canCloseFrame, which leaves the question and the release of the window's record to
// QueryCloseImage; the image itself is freed later, in deleteContents.
constexpr UINT kImageDocResource = 128;
ImageWindowUiContext& documents()
{
    return Ui().imageWindows;
}

} // namespace

CVtwinDoc::CVtwinDoc() = default;

CVtwinDoc::~CVtwinDoc()
{
    if (image >= 0)
        deleteContents();
}

void CVtwinDoc::deleteContents()
{
    if (image >= 0) {
        const int frames = GetNumberOfFrames(image);
        // The data under COR_TAG_LUT_PTR goes frame by frame while the handle is still valid.
        // Setting the handle to -1 afterwards makes a second call, such as the destructor's, skip
        // the image.
        for (int f = 0; f < frames; ++f) {
            LONG size = 0;
            if (CorImgGetFrameDataSize(image, COR_TAG_LUT_PTR, f, &size) >= 0 && size > 0)
                CorImgDeleteFrameData(image, COR_TAG_LUT_PTR, f);
        }
        CorImgFree(image);
        image = -1;
    }
    appfw::Document::deleteContents();
}

bool CVtwinDoc::onNewDocument()
{
    if (!appfw::Document::onNewDocument())
        return false;
    if (image < 0)
        image = CreateNewImage();
    return image >= 0;
}

bool CVtwinDoc::onOpenDocument(const std::string& path)
{
    if (!appfw::Document::onOpenDocument(path))
        return false;
    image = StdFileLoad(GetMainWindow(), path.c_str(), 0, GetProgressCallback());
    return image >= 0;
}

bool CVtwinDoc::canCloseFrame(appfw::FrameWnd*)
{
    appfw::View* view = firstView();
    return QueryCloseImage(view ? view->hwnd() : nullptr, nullptr) != 0;
}

appfw::MultiDocTemplate* ImageDocTemplate()
{
    if (!documents().documentTemplate) {
        documents().documentTemplate = std::make_unique<appfw::MultiDocTemplate>(
            kImageDocResource, [] { return new CVtwinDoc; }, [] { return new CVtMDIChildWnd; },
            [] { return new CVtwinView; });
    }
    auto* main = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(GetMainWindow()));
    // Set on each call, not just at creation, so the template follows the current main window.
    // OpenImageWindow gives up while mainFrame() is null.
    documents().documentTemplate->setMainFrame(main);
    return documents().documentTemplate.get();
}

void RegisterImageDocumentTemplates()
{
    ImageDocTemplate();
    InstallImageWindowServices();
}

CVtwinDoc* DocumentOfView(HWND view)
{
    auto* v = dynamic_cast<appfw::View*>(appfw::Window::fromHandle(view));
    return v ? dynamic_cast<CVtwinDoc*>(v->document()) : nullptr;
}

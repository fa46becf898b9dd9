// Documents, views and the multiple-document template.
//
// Ownership follows the document/view model the program is written for:
// a template keeps the list of its open documents; a document knows its
// views; a view (a child window of its frame) deletes itself when its window
// goes, and removes itself from its document; a document whose last view
// goes closes itself when its auto-delete flag is set (the default).
#ifndef APPFW_DOC_H
#define APPFW_DOC_H

#include "appfw/frame.h"
#include "appfw/window.h"

#include <functional>
#include <string>
#include <vector>

namespace appfw {

class MultiDocTemplate;
class View;

class VTSYS_API Document {
public:
    Document();
    virtual ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& title() const { return m_title; }
    // Sets the title and refreshes the captions of the document's frames.
    virtual void setTitle(const std::string& title);
    const std::string& pathName() const { return m_pathName; }
    // Sets the path; the title becomes its file name part.
    virtual void setPathName(const std::string& path, bool setTitleToo = true);

    virtual bool isModified() const { return m_modified; }
    virtual void setModifiedFlag(bool modified = true) { m_modified = modified; }

    const std::vector<View*>& views() const { return m_views; }
    View* firstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void addView(View* view);
    void removeView(View* view);
    void updateAllViews(View* sender, LPARAM hint = 0);
    MultiDocTemplate* docTemplate() const { return m_template; }

    // When set (the default) the document closes itself when its last view
    // goes.
    bool autoDelete() const { return m_autoDelete; }
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }

    virtual bool onNewDocument();
    virtual bool onOpenDocument(const std::string& path);
    virtual bool onSaveDocument(const std::string& path);
    // Destroys the frames of all views, empties the document and, with
    // auto-delete, deletes it.
    virtual void onCloseDocument();
    virtual void deleteContents() { }
    // Whether the frame may close; the default asks to save a modified
    // document when the frame holds its last view.
    virtual bool canCloseFrame(FrameWnd* frame);
    // Asks "Save changes to <title>?" (Yes / No / Cancel) for a modified
    // document; Yes saves with doSave.  False means: do not close.
    virtual bool saveModified();
    virtual bool doSave(const std::string& path);
    virtual bool onCommand(UINT id)
    {
        (void)id;
        return false;
    }

private:
    friend class MultiDocTemplate;
    std::string m_title;
    std::string m_pathName;
    bool m_modified = false;
    bool m_autoDelete = true;
    bool m_closing = false;
    std::vector<View*> m_views;
    MultiDocTemplate* m_template = nullptr;
};

class VTSYS_API View : public Window {
public:
    View();
    ~View() override;

    Document* document() const { return m_document; }
    FrameWnd* parentFrame() const;

    virtual void onInitialUpdate();
    // Called by Document::updateAllViews; the default invalidates the window.
    virtual void onUpdate(View* sender, LPARAM hint);
    virtual void onDraw(HDC dc);
    virtual void onActivateView(bool activate, View* activateView, View* deactivateView);

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    bool preCreateWindow(CREATESTRUCT& cs) override;
    void postNcDestroy() override;

private:
    friend class Document;
    friend class FrameWnd;
    Document* m_document = nullptr;
};

class VTSYS_API MultiDocTemplate {
public:
    using DocumentFactory = std::function<Document*()>;
    using FrameFactory = std::function<MdiChildWnd*()>;
    using ViewFactory = std::function<View*()>;

    // The factories make heap objects (the framework deletes them as the
    // model above says).  `resourceId` names the child frames' string
    // resource; the document type name for untitled documents comes from
    // its third '\n'-separated part when present, else "Untitled".
    MultiDocTemplate(UINT resourceId, DocumentFactory newDocument, FrameFactory newFrame, ViewFactory newView);
    virtual ~MultiDocTemplate();
    MultiDocTemplate(const MultiDocTemplate&) = delete;
    MultiDocTemplate& operator=(const MultiDocTemplate&) = delete;

    UINT resourceId() const { return m_resourceId; }
    const std::vector<Document*>& documents() const { return m_documents; }
    void addDocument(Document* doc);
    void removeDocument(Document* doc);

    virtual Document* createNewDocument();
    // A child frame with its view for the document, in the main frame's MDI
    // client; null on failure.
    virtual MdiChildWnd* createNewFrame(Document* doc, FrameWnd* other = nullptr);
    virtual void initialUpdateFrame(FrameWnd* frame, Document* doc, bool makeVisible = true);
    // A new document (null path) or the document of a file, in a new frame.
    // Null on failure (nothing is left behind).
    virtual Document* openDocumentFile(const char* path, bool makeVisible = true);
    virtual void setDefaultTitle(Document* doc);
    bool saveAllModified();
    void closeAllDocuments(bool endSession);

    // The frame's parent for new frames: the application's main frame unless set.
    void setMainFrame(MdiFrameWnd* frame) { m_mainFrame = frame; }
    MdiFrameWnd* mainFrame() const;

private:
    UINT m_resourceId;
    DocumentFactory m_newDocument;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    std::vector<Document*> m_documents;
    MdiFrameWnd* m_mainFrame = nullptr;
    int m_untitledCount = 0;
};

} // namespace appfw

#endif // APPFW_DOC_H

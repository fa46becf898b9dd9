// The multiple-document template: documents, frames and views.
#include "appfw/app.h"
#include "appfw/doc.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace appfw;

namespace {

int g_liveDocs = 0;

class TestDoc : public Document {
public:
    TestDoc() { ++g_liveDocs; }
    ~TestDoc() override { --g_liveDocs; }
    int saves = 0;
    bool onSaveDocument(const std::string& path) override
    {
        ++saves;
        return Document::onSaveDocument(path);
    }
};

class TestView : public View {
public:
    int initialUpdates = 0;
    void onInitialUpdate() override
    {
        ++initialUpdates;
        View::onInitialUpdate();
    }
};

class DocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_liveDocs = 0;
        app.setAppName("Vistrel Prime");
        const RECT rc {0, 0, 800, 600};
        ASSERT_TRUE(frame.createFrame("Vistrel Prime", WS_OVERLAPPEDWINDOW | WS_VISIBLE | FWS_ADDTOTITLE, &rc));
        app.setMainWindow(&frame);
        tmpl = app.addDocTemplate(std::make_unique<MultiDocTemplate>(
            10201, [] { return new TestDoc; }, [] { return new MdiChildWnd; }, [] { return new TestView; }));
    }
    void TearDown() override
    {
        vtsys::harness::setMessageBoxResponder(nullptr);
        app.closeAllDocuments(true);
        app.setMainWindow(nullptr);
        frame.destroyWindow();
    }
    std::string tempFile(const char* name)
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        std::string path = std::string(root ? root : "/tmp") + "/" + name;
        std::ofstream(path) << "data";
        return path;
    }
    static MdiChildWnd* frameOf(Document* d) { return dynamic_cast<MdiChildWnd*>(d->firstView()->parentFrame()); }

    Application app;
    MdiFrameWnd frame;
    MultiDocTemplate* tmpl = nullptr;
};

} // namespace

TEST_F(DocTest, NewDocumentGetsFrameViewAndUntitledName)
{
    Document* d = app.openDocumentFile(nullptr);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->views().size(), 1u);
    auto* v = static_cast<TestView*>(d->firstView());
    EXPECT_EQ(v->document(), d);
    EXPECT_EQ(v->initialUpdates, 1);
    MdiChildWnd* child = frameOf(d);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsWindowVisible(child->hwnd()));
    EXPECT_EQ(frame.mdiGetActive(), child);
    EXPECT_EQ(frame.activeDocument(), d);
    EXPECT_EQ(d->title(), "Untitled1");
    EXPECT_EQ(child->text(), "Untitled1");
    EXPECT_EQ(frame.text(), "Vistrel Prime - Untitled1");
    // The view fills the child frame's client area.
    const RECT fc = child->clientRect();
    EXPECT_EQ(v->windowRect().right - v->windowRect().left, fc.right - fc.left);
    EXPECT_EQ(tmpl->documents().size(), 1u);
}

TEST_F(DocTest, OpeningAFileTakesItsNameAndAMissingFileLeavesNothing)
{
    const std::string path = tempFile("cells.tif");
    Document* d = tmpl->openDocumentFile(path.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pathName(), path);
    EXPECT_EQ(d->title(), "cells.tif");
    EXPECT_EQ(frameOf(d)->text(), "cells.tif");

    EXPECT_EQ(tmpl->openDocumentFile("/no/such/file.tif"), nullptr);
    EXPECT_EQ(tmpl->documents().size(), 1u);
    EXPECT_EQ(g_liveDocs, 1);
    EXPECT_EQ(GetWindow(GetWindow(frame.mdiClient(), GW_CHILD), GW_HWNDNEXT), nullptr) << "a frame was left behind";
}

TEST_F(DocTest, ClosingTheFrameOfAnUnmodifiedDocumentDeletesIt)
{
    Document* d = app.openDocumentFile(nullptr);
    ASSERT_NE(d, nullptr);
    HWND child = frameOf(d)->hwnd();
    SendMessage(child, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(g_liveDocs, 0);
    EXPECT_TRUE(tmpl->documents().empty());
    EXPECT_EQ(frame.text(), "Vistrel Prime");
}

TEST_F(DocTest, ModifiedDocumentAsksBeforeClosing)
{
    const std::string path = tempFile("a.tif");
    auto* d = static_cast<TestDoc*>(tmpl->openDocumentFile(path.c_str()));
    ASSERT_NE(d, nullptr);
    d->setModifiedFlag();
    HWND child = frameOf(d)->hwnd();
    int answer = IDCANCEL;
    std::string asked;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        asked = box.text;
        return answer;
    });
    SendMessage(child, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, "Save changes to a.tif?");
    EXPECT_TRUE(IsWindow(child)) << "Cancel must keep the window";
    EXPECT_EQ(g_liveDocs, 1);

    answer = IDYES;
    SendMessage(child, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(g_liveDocs, 0);
}

TEST_F(DocTest, SaveFailureWithoutAPathKeepsTheDocumentOpen)
{
    Document* d = app.openDocumentFile(nullptr);
    ASSERT_NE(d, nullptr);
    d->setModifiedFlag();
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    EXPECT_FALSE(d->saveModified());
    EXPECT_TRUE(d->isModified());
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    app.closeAllDocuments(false);
    EXPECT_EQ(g_liveDocs, 0);
}

TEST_F(DocTest, CloseAllClosesEveryDocumentAndSetTitleRenamesTheFrame)
{
    Document* d1 = app.openDocumentFile(nullptr);
    Document* d2 = app.openDocumentFile(nullptr);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d2->title(), "Untitled2");
    d1->setTitle("renamed (1/3)");
    EXPECT_EQ(frameOf(d1)->text(), "renamed (1/3)");
    EXPECT_EQ(g_liveDocs, 2);
    app.closeAllDocuments(false);
    EXPECT_EQ(g_liveDocs, 0);
    EXPECT_EQ(frame.mdiGetActive(), nullptr);
}

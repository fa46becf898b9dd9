// The multiple-AOI client procedure as the main program and the image file
// library call it: a workspace being written or read announces itself
// (event 2018) with its storage, and a closing window announces its image's
// end (event 2001) while another window may be the active one.
#include "vtaoi32.h"
#include "vtfile32_docio.h"

#include "vtproto/apprequest.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "corimg.h"
#include "vtstorage/storage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// A polygon (kind 3) keeps all its vertices in `points`; a rectangle (1) or ellipse (2) keeps
// exactly two, left/top and then right/bottom. Kind 0 means no AOI and leaves `points` empty.
struct AoisetShape {
    short kind;
    std::vector<POINT> points;
};

// A main window that answers what the set's code asks.
struct AoisetFakeMain {
    ToolClientProc procedure = nullptr;
    LRESULT activeImage = -1;
    std::map<HWND, LRESULT> imageOfWindow;
    AoisetShape shape {0, {}}; // the active window's AOI
};

// A window procedure gets no test object, so the fake is reached through this pointer. SetUp
// points it at the running test's fake before any window exists.
AoisetFakeMain* g_aoisetFake = nullptr;

LRESULT CALLBACK aoisetFakeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    AoisetFakeMain& f = *g_aoisetFake;
    switch (wParam) {
    case REQ_REGISTER_CLIENT:
        // Keeps the procedure that AoiInit registers, so that announce() can call it directly. The
        // 7 returned is the client number announce() passes back to it.
        f.procedure = reinterpret_cast<ClientRegistration*>(lParam)->procedure;
        return 7;
    case REQ_ACTIVE_IMAGE:
        return f.activeImage;
    case REQ_MACRO_RUNNING:
        return 1; // messages go to the error output
    case REQ_WINDOW_IMAGE: {
        // A window without an entry, `main` included, has no image and gets -1.
        auto it = f.imageOfWindow.find(reinterpret_cast<HWND>(lParam));
        return it == f.imageOfWindow.end() ? -1 : it->second;
    }
    case REQ_GET_AOI_SHAPE: {
        auto* r = reinterpret_cast<AoiShapeRequest*>(lParam);
        r->shape = f.shape.kind;
        if (f.shape.kind == 3) {
            // The count is given even without a buffer, so a caller can ask for the size first and
            // for the points in a second request. The buffer then has to hold the whole polygon.
            r->count = static_cast<short>(f.shape.points.size());
            if (r->points)
                std::copy(f.shape.points.begin(), f.shape.points.end(), r->points);
        } else if (f.shape.kind != 0) {
            r->left = f.shape.points[0].x;
            r->top = f.shape.points[0].y;
            r->right = f.shape.points[1].x;
            r->bottom = f.shape.points[1].y;
        }
        return 0;
    }
    default:
        return 0;
    }
}

class AoisetClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_aoisetFake = &fake;
        WNDCLASS wc {};
        wc.lpfnWndProc = aoisetFakeProc;
        wc.lpszClassName = "AoisetFakeMain";
        // The result is not checked because SetUp registers the same class again for each test;
        // the window created next shows whether the class is usable.
        RegisterClass(&wc);
        main = CreateWindowEx(0, "AoisetFakeMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(AoiInit(main, nullptr), 1);
        // announce() calls through this pointer, so a test must not go on without it.
        ASSERT_NE(fake.procedure, nullptr);
    }
    void TearDown() override { DestroyWindow(main); }

    // AoiMultiple is given neither image nor shape here: both reach it through the fake's answers,
    // so they are set first. `image` stays the active one afterwards.
    void append(CORIMG image, const AoisetShape& shape)
    {
        fake.activeImage = image;
        fake.shape = shape;
        AoiMultiple(main, nullptr, AOI_CMD_APPEND, nullptr);
    }
    int announce(UINT event, WPARAM wParam, LPARAM lParam, HWND window = nullptr)
    {
        return fake.procedure(window ? window : main, 7, 1, event, wParam, lParam);
    }
    // The record only borrows the storage, which must outlive the announcement. Fields not set
    // here stay zero, so `perFrame` is off until a test turns it on.
    DOCFILEIO record(vtstg::Storage* storage, bool writing, CORIMG image)
    {
        DOCFILEIO r {};
        r.window = main;
        r.handle = storage;
        r.writing = writing ? 1 : 0;
        r.image = image;
        r.frame = -1;
        return r;
    }
    AoisetFakeMain fake;
    HWND main = nullptr;
};

// The image's data holds the address of the list, not the list itself, hence the check for the
// size of a pointer before it is copied out. The result is null without a set and must not be used
// once the set is freed.
const AOI_LIST* aoisetList(CORIMG image)
{
    void* address = nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, AOI_TAG_MULTI_LIST, &size) != 0 || size != sizeof address)
        return nullptr;
    CorImgGetData(image, AOI_TAG_MULTI_LIST, &address);
    return static_cast<const AOI_LIST*>(address);
}

// The set read back as shapes: rectangles and ellipses by their corners.
std::vector<AoisetShape> aoisetShapes(CORIMG image)
{
    std::vector<AoisetShape> out;
    const AOI_LIST* list = aoisetList(image);
    for (const AOI_LIST_ENTRY* e = list ? list->first : nullptr; e; e = e->next) {
        if (e->kind == AOI_ENTRY_POLYGON) {
            const auto* p = static_cast<const POINT*>(e->data);
            out.push_back({e->kind, std::vector<POINT>(p, p + e->count)});
        } else {
            // Whatever is not a polygon is read as one RECT, and the entry's count is not looked
            // at.
            const auto* r = static_cast<const RECT*>(e->data);
            out.push_back({e->kind, {POINT {r->left, r->top}, POINT {r->right, r->bottom}}});
        }
    }
    return out;
}

// POINT has no comparison of its own, so coordinates are compared one by one. Vertex order counts:
// the same polygon started at another corner is unequal.
bool operator==(const AoisetShape& a, const AoisetShape& b)
{
    if (a.kind != b.kind || a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y)
            return false;
    return true;
}

std::string aoisetTempPath(const char* name)
{
    const char* dir = std::getenv("XDG_DATA_HOME");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

TEST_F(AoisetClient, aWorkspaceCarriesTwoAoisOfEachKindInTheirOrder)
{
    // The kinds are interleaved, so a set regrouped by kind would not compare equal. Several
    // coordinates do not fit 16 bits: 70000 cut to 16 bits would come back as 4464, and -40000 as
    // 25536.
    const std::vector<AoisetShape> set = {
        {1, {{5, 6}, {70000, 40}}},
        {3, {{1, 2}, {70000, 4}, {15, -50}}},
        {2, {{10, 11}, {50, 60}}},
        {3, {{100, 10}, {200, 10}, {150, 70001}, {120, 40}}},
        {2, {{-40000, 3}, {40100, 33}}},
        {1, {{0, 0}, {1, 1}}},
    };
    const CORIMG written = CorImgCreate(32, 32, IMC_GRAY, 0), read = CorImgCreate(32, 32, IMC_GRAY, 0);
    for (const AoisetShape& s : set)
        append(written, s);
    ASSERT_EQ(aoisetShapes(written).size(), set.size());

    const std::string path = aoisetTempPath("client.vtw");
    {
        // The block ends the writing storage's life before the same path is opened for reading.
        auto root = vtstg::Storage::create(path);
        ASSERT_TRUE(root);
        DOCFILEIO r = record(root.get(), true, written);
        r.perFrame = 1; // a frame's announcement writes nothing
        EXPECT_EQ(announce(TE_DOC_FILE_IO, DOCFILEIO_WORKSPACE, reinterpret_cast<LPARAM>(&r)), 0);
        EXPECT_FALSE(root->openStream("AOIList"));
        r.perFrame = 0;
        // The same record announced as a TIFF is not taken up either; only the workspace
        // announcement that follows returns 1, for a set written.
        EXPECT_EQ(announce(TE_DOC_FILE_IO, DOCFILEIO_TIFF, reinterpret_cast<LPARAM>(&r)), 0);
        EXPECT_EQ(announce(TE_DOC_FILE_IO, DOCFILEIO_WORKSPACE, reinterpret_cast<LPARAM>(&r)), 1);
        ASSERT_TRUE(root->commit());
    }
    auto root = vtstg::Storage::open(path);
    ASSERT_TRUE(root);
    DOCFILEIO r = record(root.get(), false, read);
    // Reading returns 0 even when a set was found, so the result alone proves nothing; the
    // comparison of shapes below does.
    EXPECT_EQ(announce(TE_DOC_FILE_IO, DOCFILEIO_WORKSPACE, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(aoisetShapes(read), set);
    ASSERT_NE(aoisetList(read), nullptr);
    EXPECT_NE(aoisetList(read)->current, 0) << "a set read is shown";

    // An image without a set writes no stream.
    const CORIMG bare = CorImgCreate(8, 8, IMC_GRAY, 0);
    const std::string barePath = aoisetTempPath("bare.vtw");
    {
        auto out = vtstg::Storage::create(barePath);
        DOCFILEIO w = record(out.get(), true, bare);
        EXPECT_EQ(announce(TE_DOC_FILE_IO, DOCFILEIO_WORKSPACE, reinterpret_cast<LPARAM>(&w)), 0);
        // Gives the file some content of its own, so that the check below looks for "AOIList" in a
        // workspace that holds another stream.
        out->createStream("Other")->write("x", 1);
        ASSERT_TRUE(out->commit());
    }
    EXPECT_FALSE(vtstg::Storage::open(barePath)->openStream("AOIList"));
    // The sets go before their images, because a set is found through its image's data. `bare`
    // never had one.
    AoiFreeMultiple(read);
    AoiFreeMultiple(written);
    CorImgFree(written);
    CorImgFree(read);
    CorImgFree(bare);
}

// The window that closes frees its own image's set; the active window's
// set stays.
TEST_F(AoisetClient, aClosingWindowClearsItsOwnImagesSetNotTheActiveOnes)
{
    const CORIMG closing = CorImgCreate(16, 16, IMC_GRAY, 0), active = CorImgCreate(16, 16, IMC_GRAY, 0);
    append(closing, {1, {{1, 1}, {5, 5}}});
    append(active, {2, {{2, 2}, {9, 9}}});
    HWND closingWindow
        = CreateWindowEx(0, "AoisetFakeMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND activeWindow
        = CreateWindowEx(0, "AoisetFakeMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    fake.imageOfWindow[closingWindow] = closing;
    fake.imageOfWindow[activeWindow] = active;
    // Makes the two possible answers differ: the active image is `active`, while the closing
    // window's image is `closing`. Code that asked for the active image would free the wrong set.
    fake.activeImage = active;

    // Both parameters are 0, so the window is the only thing here that leads to the image.
    announce(TE_IMAGE_CLOSED, 0, 0, closingWindow);
    EXPECT_EQ(aoisetList(closing), nullptr);
    ASSERT_NE(aoisetList(active), nullptr);
    EXPECT_EQ(aoisetShapes(active).size(), 1u);

    // The announcement has already freed the set of `closing`, which leaves only this one to free.
    AoiFreeMultiple(active);
    DestroyWindow(closingWindow);
    DestroyWindow(activeWindow);
    CorImgFree(closing);
    CorImgFree(active);
}

} // namespace

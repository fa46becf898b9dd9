/*
 * Drives the AOI entry points against a fake main window that answers their requests from a
 * FakeMain record and logs what they sent. A test sets the answers, calls the library, then checks
 * its results together with the logs. The fixture installs the record and creates the window
 * before each test body. The tools keep their state between calls, so a test that starts one also
 * stops it, and a later test in the same process finds no slot held. The list tests exchange data
 * with the library through a real file in the fake's folder.
 */
#include "vtaoi32.h"

#include "vtproto/appmsg.h"
#include "corimg.h"
#include "vtproto/toolproto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A main window that answers the requests the AOI library sends.
struct FakeMain {
    std::string folder;
    // A negative answer stands for no active image; tests that need one store a handle here.
    LRESULT activeImage = -1;
    std::vector<int> registeredTypes;
    // Kept in order of release, so back() is the slot given up last.
    std::vector<LPARAM> freedSlots;
    // Starts away from 0 and -1, so a slot of 5 or more can be told from the -1 a tool answers
    // when it holds none.
    int nextSlot = 5;
    int noImageMessages = 0;
    RECT aoi {0, 0, 0, 0}; // the active window's rectangle AOI; empty: none
};

// The window procedure reaches the record only through this pointer, so it must name a live
// FakeMain whenever a request can arrive. Windows of the class share it, whichever of them is
// asked.
FakeMain* g_fake = nullptr;

LRESULT CALLBACK fakeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == AOI_MSG_NO_IMAGE) {
        ++g_fake->noImageMessages;
        return 0;
    }
    // Creation messages must reach DefWindowProc: answering WM_NCCREATE with 0 would make
    // CreateWindowEx fail.
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (wParam) {
    case REQ_REGISTER_CLIENT:
        g_fake->registeredTypes.push_back(reinterpret_cast<ClientRegistration*>(lParam)->type);
        // Numbers rise and are not reused, so the first client gets 5 and the next 6, and a freed
        // slot can be matched to its owner.
        return g_fake->nextSlot++;
    case REQ_UNREGISTER_CLIENT:
        // Here lParam is the slot number itself, not an address as in the registration request.
        g_fake->freedSlots.push_back(lParam);
        return 1;
    case REQ_ACTIVE_IMAGE:
        return g_fake->activeImage;
    case REQ_GET_AOI_SHAPE: {
        auto* shape = reinterpret_cast<AoiShapeRequest*>(lParam);
        const RECT& r = g_fake->aoi;
        // Only the width decides: {1, 2, 8, 9} is reported as shape 1, the default empty rectangle
        // as 0.
        shape->shape = r.right > r.left ? 1 : 0;
        shape->left = r.left;
        shape->top = r.top;
        shape->right = r.right;
        shape->bottom = r.bottom;
        return 0;
    }
    case REQ_GET_PROFILE_PATH:
        std::strcpy(reinterpret_cast<char*>(lParam), (g_fake->folder + "vtwin32.ini").c_str());
        return 0;
    default:
        return 0;
    }
}

class AoiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("XDG_DATA_HOME");
        // The trailing slash lets file names be appended directly.
        fake.folder = std::string(dir ? dir : "/tmp") + "/";
        g_fake = &fake;
        WNDCLASS wc {};
        wc.lpfnWndProc = fakeProc;
        wc.lpszClassName = "FakeAoiMain";
        // When several tests share a process, registering the name again fails and leaves the
        // first class in place. It has the same procedure, so the result can be ignored.
        RegisterClass(&wc);
        main = CreateWindowEx(0, "FakeAoiMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure here keeps the test body from running without a window.
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override { DestroyWindow(main); }
    std::string listPath() const { return fake.folder + AOI_SETTINGS_FILE; }
    FakeMain fake;
    HWND main = nullptr;
};

TEST_F(AoiTest, MultipleAlwaysAnswersMinusOneAndReportsMissingImage)
{
    for (LONG command : {1, 3, 4, 7, 99})
        EXPECT_EQ(AoiMultiple(main, main, command, nullptr), -1) << command;
    EXPECT_EQ(fake.noImageMessages, 1); // only command 1 asks for the image
    // The handle need not belong to a real image: a non-negative answer is enough to stop the
    // message, so the count stays at 1.
    fake.activeImage = 3;
    AoiMultiple(main, main, 1, nullptr);
    EXPECT_EQ(fake.noImageMessages, 1);
}

// Reads the address of an image's AOI set, which is stored as tagged data of pointer size. The
// size is checked before the copy so that it cannot overrun the local variable; a missing tag
// gives null.
void* multiList(CORIMG image)
{
    void* address = nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, AOI_TAG_MULTI_LIST, &size) != 0 || size != sizeof address)
        return nullptr;
    CorImgGetData(image, AOI_TAG_MULTI_LIST, &address);
    return address;
}

// A closing window frees the set of its own image, which need not be the
// active one.
TEST_F(AoiTest, TheSetOfAnyImageCanBeFreed)
{
    const CORIMG closing = CorImgCreate(16, 16, IMC_GRAY, 0);
    const CORIMG active = CorImgCreate(16, 16, IMC_GRAY, 0);
    fake.activeImage = closing;
    fake.aoi = RECT {1, 2, 8, 9};
    AoiMultiple(main, nullptr, AOI_CMD_APPEND, nullptr);
    // A different rectangle for the second append, which must chain a second node behind the
    // first.
    fake.aoi = RECT {3, 3, 12, 12};
    AoiMultiple(main, nullptr, AOI_CMD_APPEND, nullptr);
    auto* list = static_cast<AOI_LIST*>(multiList(closing));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->first, nullptr);
    ASSERT_NE(list->first->next, nullptr);
    // The addresses are gathered while the set exists, because the list cannot be walked once it
    // is freed: the head, two nodes and the data of each.
    void* blocks[] = {list, list->first, list->first->data, list->first->next, list->first->next->data};
    fake.activeImage = active;

    EXPECT_EQ(AoiFreeMultiple(active), 0);
    EXPECT_EQ(AoiFreeMultiple(closing), 1);
    EXPECT_EQ(multiList(closing), nullptr);
    // Freeing a block again must give a negative result, which shows that the library had already
    // released it.
    for (void* block : blocks)
        EXPECT_LT(CorImgFreeMem(block), 0) << "a block of the set was not freed";
    EXPECT_EQ(AoiFreeMultiple(closing), 0);
    EXPECT_EQ(AoiFreeMultiple(-1), 0);
    CorImgFree(closing);
    CorImgFree(active);
}

TEST_F(AoiTest, InitRegistersTheMultipleClientFollowingTheActiveWindow)
{
    EXPECT_EQ(AoiInit(main, nullptr), 1);
    ASSERT_EQ(fake.registeredTypes.size(), 1u);
    EXPECT_EQ(fake.registeredTypes[0], CLIENT_TYPE_FOLLOWS);
}

TEST_F(AoiTest, EllipseAnswersPhaseAndSlotAndFreesItsSlot)
{
    // Expects a tool that holds no slot, so no earlier test may leave the ellipse running.
    EXPECT_EQ(AoiEllipse(nullptr, nullptr, AOI_CMD_SLOT, nullptr), -1);
    EXPECT_EQ(AoiEllipse(main, main, AOI_CMD_START, nullptr), -1);
    const LONG slot = AoiEllipse(nullptr, nullptr, AOI_CMD_SLOT, nullptr);
    EXPECT_GE(slot, 5);
    EXPECT_EQ(fake.registeredTypes.back(), CLIENT_TYPE_BOUND);
    EXPECT_EQ(AoiEllipse(nullptr, nullptr, AOI_CMD_DRAGSTATE, nullptr), 1);

    // Restarting with the window's ellipse gives a shape, and the old slot
    // is given back rather than leaked.
    RECT r {10, 20, 30, 40};
    AoiEllipse(main, main, AOI_CMD_RESTART, &r);
    EXPECT_EQ(AoiEllipse(nullptr, nullptr, AOI_CMD_DRAGSTATE, nullptr), 2);
    ASSERT_FALSE(fake.freedSlots.empty());
    EXPECT_EQ(fake.freedSlots.back(), slot);

    // The restart registered a new client, so the slot must be read again before it can be
    // compared with the one freed by the stop.
    const LONG second = AoiEllipse(nullptr, nullptr, AOI_CMD_SLOT, nullptr);
    EXPECT_EQ(AoiEllipse(main, main, AOI_CMD_HIDE, nullptr), -1);
    EXPECT_EQ(AoiEllipse(nullptr, nullptr, AOI_CMD_DRAGSTATE, nullptr), 1);
    EXPECT_EQ(AoiEllipse(main, main, AOI_CMD_STOP, nullptr), -1);
    EXPECT_EQ(fake.freedSlots.back(), second);
    EXPECT_EQ(AoiEllipse(nullptr, nullptr, AOI_CMD_SLOT, nullptr), -1);
}

// A slot is a number in one main window's table.  Under a new main window
// (the program started again in the same process), the tools' old numbers
// may be other clients' slots there: each tool takes a new slot and frees
// none of the old numbers.
TEST_F(AoiTest, ANewMainWindowFreesNoSlotOfTheOldOne)
{
    AoiInit(main, nullptr);
    AoiEllipse(main, main, AOI_CMD_START, nullptr);
    AoiIrregular(main, main, AOI_CMD_START, nullptr);
    const std::vector<LONG> old {
        AoiEllipse(nullptr, nullptr, AOI_CMD_SLOT, nullptr), AoiIrregular(nullptr, nullptr, AOI_CMD_SLOT, nullptr)};
    ASSERT_GE(old[0], 5);
    ASSERT_GE(old[1], 5);

    FakeMain second;
    second.folder = fake.folder;
    // Numbering starts at 5 again, so the old numbers collide with new ones and a wrong release
    // would show up in this record.
    second.nextSlot = 5;
    g_fake = &second;
    HWND other = CreateWindowEx(0, "FakeAoiMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    AoiInit(other, nullptr);
    AoiEllipse(other, other, AOI_CMD_START, nullptr);
    AoiIrregular(other, other, AOI_CMD_START, nullptr);
    // The streamed element is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(second.freedSlots.empty()) << "a slot of the new main window was freed: " << second.freedSlots[0];
    // One registration comes from AoiInit and one from each of the two tools.
    EXPECT_EQ(second.registeredTypes.size(), 3u);
    AoiIrregular(other, other, AOI_CMD_STOP, nullptr);
    AoiEllipse(other, other, AOI_CMD_STOP, nullptr);
    DestroyWindow(other);
    // The local record is about to go out of scope, while TearDown still has to destroy the first
    // window.
    g_fake = &fake;
}

TEST_F(AoiTest, IrregularStartsReadyForTheWandWithoutSettings)
{
    // A profile without an "AutoTrace" section: the magic wand is the tool,
    // so the tool starts placing (phase 1), not waiting (phase 0).
    AoiIrregular(main, main, AOI_CMD_START, nullptr);
    EXPECT_EQ(AoiIrregular(nullptr, nullptr, AOI_CMD_DRAGSTATE, nullptr), 1);
    EXPECT_GE(AoiIrregular(nullptr, nullptr, AOI_CMD_SLOT, nullptr), 5);
    AoiIrregular(main, main, AOI_CMD_STOP, nullptr);
    EXPECT_EQ(AoiIrregular(nullptr, nullptr, AOI_CMD_SLOT, nullptr), -1);
}

// Binary mode keeps each "\r\n" as it is, which the byte comparison needs.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(AoiTest, ListFileSurvivesRestoreAndSave)
{
    // The long polygon wraps after 75 characters; the bad lines are skipped.
    std::string polygon = "Polygon 0 12 p1";
    for (int i = 0; i < 12; ++i)
        polygon += " " + std::to_string(1000 + i) + " " + std::to_string(2000 + i);
    std::string wrapped;
    {
        // Write it the way the library does, to compare byte for byte.
        std::string line = "Polygon 0 12 p1";
        // The start has 15 characters and each point adds 10, so the length is 75 after six points
        // and 85 after seven, where the line breaks. The other five points form a second line that
        // begins with a space.
        for (int i = 0; i < 12; ++i) {
            line += " " + std::to_string(1000 + i) + " " + std::to_string(2000 + i);
            if (line.size() > 75) {
                wrapped += line + "\r\n";
                line.clear();
            }
        }
        if (!line.empty())
            wrapped += line + "\r\n";
    }
    const std::string expected = "Ellipse 0 2 e1 10 20 30 40\r\n" + wrapped + "Rectangle 0 2 r1 1 2 3 4\r\n";
    {
        std::ofstream f(listPath(), std::ios::binary);
        // Mixes entries to keep with an unknown shape and an ellipse that lacks its name and
        // points. The rectangle is split over two lines and must come back joined, with "\r\n" as
        // its ending.
        f << "Ellipse 0 2 e1 10 20 30 40\r\n"
          << "Triangle 0 2 t1 1 2 3 4\n"
          << "Ellipse 0 2\n"
          << wrapped << "Rectangle 0 2 r1 1 2\n3 4\n";
    }
    EXPECT_EQ(AoiRestoreFromFile(main), 1);
    EXPECT_EQ(AoiListCount(), 3);
    EXPECT_EQ(AoiSaveToFile(main), 1);
    EXPECT_EQ(readAll(listPath()), expected);
    // Saving also empties the list in memory.
    EXPECT_EQ(AoiListCount(), 0);
}

TEST_F(AoiTest, MissingFileKeepsListAndEmptyListDeletesFile)
{
    // The folder is shared between tests, so a file left by another one has to go first.
    std::remove(listPath().c_str());
    EXPECT_EQ(AoiRestoreFromFile(main), 0);
    {
        std::ofstream f(listPath(), std::ios::binary);
        f << "junk\n";
    }
    // A file that can be opened counts as restored even if no line of it is usable.
    EXPECT_EQ(AoiRestoreFromFile(main), 1);
    EXPECT_EQ(AoiListCount(), 0);
    EXPECT_EQ(AoiSaveToFile(main), 0);
    EXPECT_FALSE(std::ifstream(listPath()).good());
}

} // namespace

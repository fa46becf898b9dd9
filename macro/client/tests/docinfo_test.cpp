// Document information served in the main program's process: the stage
// position of an image's frames and its frame and image properties.
#include "vtmcall32.h"

#include "../src/docinfo.h"
#include "corimg.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Calls the document commands by number, through fakemain::callEntry with a list of argument
// slots, and checks them against one real image. While a command runs, docMain answers its
// questions about windows, ids, titles and zoom from the globals below and keeps the broadcasts it
// sends. Results are checked in the caller's blocks and, past the commands, in the image's own
// frame data. SetUp makes a new image and clears the broadcasts for each test; DocGetExport adds
// the connection that the exported VtDocGet needs.
constexpr int kDocInfoId = 9;
const HWND kDocWindow = reinterpret_cast<HWND>(0x5190);
CORIMG g_image = -1;
// Copies in the order sent; their number shows whether a change to several frames was announced
// once or per frame.
std::vector<BroadcastRequest> g_broadcasts;
const HWND kOtherWindow = reinterpret_cast<HWND>(0x5191);
// A positive value multiplies and a negative one divides: 2 reads as 200 percent and -3 as 33.
int32_t g_zoom = 1;
// The prompt's result: 0 lets the click go on to the conversion, -1 cancels it.
LRESULT g_clickAnswer = 0;
std::string g_prompt;
// The window point last handed over for conversion. It depends on where the cursor is, so the
// click test works out its expected result from this value.
POINT g_windowPoint {-1, -1};

const char* titleOf(HWND window)
{
    return window == kDocWindow ? "Cells.TIF" : window == kOtherWindow ? "Nuclei" : nullptr;
}

LRESULT CALLBACK docMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_MACRO_MESSAGE && wParam == 3) {
        // Copied, because the text belongs to the sender of the message.
        g_prompt = reinterpret_cast<const char*>(lParam);
        return g_clickAnswer;
    }
    if (message != MSG_APP_REQUEST)
        return DefWindowProc(window, message, wParam, lParam);
    switch (wParam) {
    case REQ_ACTIVE_IMAGE:
        return g_image;
    case REQ_ACTIVE_WINDOW:
        return g_image >= 0 ? reinterpret_cast<LRESULT>(kDocWindow) : 0;
    case REQ_WINDOW_BY_DOC_ID:
        return lParam == kDocInfoId ? reinterpret_cast<LRESULT>(kDocWindow) : 0;
    case REQ_WINDOW_IMAGE:
        // A null window means the active one here, as it does for the document id.
        return reinterpret_cast<HWND>(lParam) == kDocWindow || lParam == 0 ? g_image : -1;
    case REQ_LIST_IMAGES:
        return 2;
    case REQ_LIST_IMAGES_EX: {
        auto* list = reinterpret_cast<ImageListExRequest*>(lParam);
        // The other window comes first, so a list of ids must read 11, 9 and a changed order would
        // show.
        const HWND windows[2] = {kOtherWindow, kDocWindow};
        // Fills no more than the caller has room for. With a capacity of 1, one entry is written
        // and capacity stays 1, but the answer is still the total of 2.
        const int n = std::min(list->capacity, 2);
        for (int i = 0; i < n; ++i) {
            list->windows[i] = windows[i];
            list->images[i] = i;
        }
        list->capacity = n;
        return 2;
    }
    case REQ_WINDOW_DOC_ID:
        return reinterpret_cast<HWND>(lParam) == kDocWindow || lParam == 0 ? kDocInfoId
            : reinterpret_cast<HWND>(lParam) == kOtherWindow               ? 11
                                                                           : -1;
    case REQ_WINDOW_TEXT: {
        auto* request = reinterpret_cast<WindowTextRequest*>(lParam);
        const char* title = titleOf(request->window);
        if (!title)
            return 0;
        // Cuts the title to the room in the request and ends it with a NUL.
        std::snprintf(request->name, static_cast<size_t>(request->size), "%s", title);
        return 1;
    }
    case REQ_WINDOW_ZOOM:
        return reinterpret_cast<HWND>(lParam) == kDocWindow ? g_zoom : -1;
    case REQ_WINDOW_ORIGIN:
        // Packs x into the low word and y into the high word; attributes 33 and 34 must take them
        // apart again as 12 and 34.
        return reinterpret_cast<HWND>(lParam) == kDocWindow ? MAKELONG(12, 34) : -1;
    case REQ_POINTS_TO_IMAGE: {
        auto* request = reinterpret_cast<PointListRequest*>(lParam);
        // Accepts a single point of the document's window only, so a wrong window or count turns
        // into -7.
        if (request->count != 1 || request->window != kDocWindow)
            return -7;
        g_windowPoint = request->windowPoints[0];
        // The offsets differ for x and y, so swapped or unconverted coordinates are noticed: (10,
        // 20) becomes (6, 12).
        request->imagePoints[0] = POINT {g_windowPoint.x / 2 + 1, g_windowPoint.y / 2 + 2};
        return 1;
    }
    case REQ_BROADCAST:
        g_broadcasts.push_back(*reinterpret_cast<const BroadcastRequest*>(lParam));
        return 0;
    default:
        return 0;
    }
}

using fakemain::Slot;

// The size is what the command is told, not what the block really has. Tests pass a smaller one to
// check that a command keeps to the declared room.
template<typename T> Slot out(T* p, LONG size = sizeof(T))
{
    return {reinterpret_cast<LONG_PTR>(p), MACRO_ARG_OUT, size};
}
template<typename T> Slot in(const T* p, LONG size = sizeof(T))
{
    return {reinterpret_cast<LONG_PTR>(p), MACRO_ARG_IN, size};
}

// The float is aligned to offset 4, which makes the record 8 bytes. Positions are read as float
// although they are set and stored as double.
struct Position {
    int16_t valid;
    float value;
};

class DocInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = fakemain::createMainWindow(docMain, "VtMcallDocInfoMain");
        ASSERT_NE(main, nullptr);
        g_image = CorImgCreateEx(8, 6, 4, IMC_GRAY, 0);
        ASSERT_GE(g_image, 0);
        // Clears the modified flag after creation, so that modified() reports only what the test's
        // own commands did.
        CorImgControl(g_image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        g_broadcasts.clear();
        g_zoom = 1;
        g_clickAnswer = 0;
    }
    void TearDown() override
    {
        // A test may have freed the image already and set the handle to -1.
        if (g_image >= 0)
            CorImgFree(g_image);
        g_image = -1;
        DestroyWindow(main);
    }

    LONG call(WORD command, std::initializer_list<Slot> slots) { return fakemain::callEntry(main, command, slots); }
    // A document of -3 means the active one. As a frame, -1 is the current frame, -2 the image's
    // frame range and -3 every frame; from 0 on it is a frame index. The axes 30, 31 and 32 are
    // stored under -882, -881 and -880.
    LONG setPosition(int doc, int axis, int frame, double value)
    {
        return call(8170, {{doc}, {axis}, {frame}, in(&value)});
    }
    LONG getPosition(int doc, int axis, int frame, Position* p)
    {
        return call(8165, {{doc}, {axis}, {frame}, out(p, 8)});
    }
    LONG setNumber(int doc, int code, int frame, double value)
    {
        return call(8172, {{doc}, {code}, {frame}, in(&value)});
    }
    // Shares the property codes and frame selectors with setNumber. A property that is not there
    // answers -10, one stored with another size -11.
    LONG getNumber(int doc, int code, int frame, double* value)
    {
        return call(8171, {{doc}, {code}, {frame}, out(value)});
    }
    bool modified()
    {
        LONG m = 0;
        CorImgControl(g_image, COR_CTL_MODIFIED, 0, 0, &m);
        return m != 0;
    }
    // Reads the image directly, so a mistake shared by the set and get commands cannot hide. It
    // answers -1 both for missing data and for data that is not 8 bytes long, so no test may store
    // -1 as a value.
    static double stored(LONG tag, int frame)
    {
        double v = -1;
        LONG size = 0;
        if (CorImgGetFrameDataSize(g_image, tag, frame, &size) < 0 || size != 8)
            return -1;
        CorImgGetFrameData(g_image, tag, frame, &v);
        return v;
    }

    HWND main = nullptr;
};

TEST_F(DocInfo, SettingStageXOnEveryFrameBroadcastsOnce)
{
    ASSERT_EQ(0, setPosition(-3, 30, -3, 12.5));
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(12.5, stored(-882, frame)) << frame;
    ASSERT_EQ(1u, g_broadcasts.size());
    EXPECT_EQ(TE_DOC_INFO_CHANGED, g_broadcasts[0].event);
    // Going through LONG extends the sign to the full width of WPARAM, as the broadcast carries
    // it.
    EXPECT_EQ(static_cast<WPARAM>(static_cast<LONG>(-882)), g_broadcasts[0].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(kDocWindow), g_broadcasts[0].lParam);
    EXPECT_TRUE(modified());
    EXPECT_EQ(-1, stored(-881, 0)); // the other axes stay untouched
}

TEST_F(DocInfo, PositionsByFrameSelector)
{
    ASSERT_EQ(0, setPosition(kDocInfoId, 32, 2, 7.25));
    EXPECT_EQ(7.25, stored(-880, 2));
    EXPECT_EQ(-1, stored(-880, 1));
    // Moves the current frame away from 0, so that the selector -1 cannot be mistaken for the
    // first frame.
    CorImgControl(g_image, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr);
    ASSERT_EQ(0, setPosition(kDocInfoId, 31, -1, -3.5));
    EXPECT_EQ(-3.5, stored(-881, 1));
    // Covers frames 2 and 3 of the four; the checks below make sure that frame 1 is left alone.
    COR_FRAME_RANGE range {2, 2, 1};
    CorImgControl(g_image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    ASSERT_EQ(0, setPosition(kDocInfoId, 30, -2, 1.0));
    EXPECT_EQ(-1, stored(-882, 1));
    EXPECT_EQ(1.0, stored(-882, 2));
    EXPECT_EQ(1.0, stored(-882, 3));

    // Filled with -1 beforehand, so that both the values read and the clearing for a frame without
    // a position are visible.
    Position p {-1, -1};
    ASSERT_EQ(0, getPosition(kDocInfoId, 32, 2, &p));
    EXPECT_EQ(1, p.valid);
    EXPECT_EQ(7.25f, p.value);
    ASSERT_EQ(0, getPosition(-3, 31, -1, &p)); // current frame 1
    EXPECT_EQ(1, p.valid);
    EXPECT_EQ(-3.5f, p.value);
    ASSERT_EQ(0, getPosition(kDocInfoId, 32, 0, &p)); // absent: cleared
    EXPECT_EQ(0, p.valid);
    EXPECT_EQ(0.0f, p.value);
}

TEST_F(DocInfo, PositionErrorsChangeNothing)
{
    Position p {};
    const double v = 1;
    EXPECT_EQ(-6, setPosition(kDocInfoId + 1, 30, 0, 1));
    EXPECT_EQ(-6, getPosition(kDocInfoId + 1, 30, 0, &p));
    for (int axis : {0, 29, 33})
        EXPECT_EQ(-7, setPosition(kDocInfoId, axis, 0, 1)) << axis;
    // The image has frames 0 to 3: -4 lies below the lowest selector and 4 is the first index past
    // the end.
    for (int frame : {-4, 4, 100}) {
        EXPECT_EQ(-7, setPosition(kDocInfoId, 30, frame, 1)) << frame;
        EXPECT_EQ(-7, getPosition(kDocInfoId, 30, frame, &p)) << frame;
    }
    EXPECT_EQ(-7, getPosition(kDocInfoId, 30, -2, &p)); // reads address one frame
    EXPECT_EQ(-7, call(8170, {{kDocInfoId}, {30}, {0}, {0}}));
    EXPECT_EQ(-7, call(8170, {{kDocInfoId}, {30}, {0}, in(&v, 4)}));  // a value block too small
    EXPECT_EQ(-7, call(8165, {{kDocInfoId}, {30}, {0}, out(&p, 4)})); // no room for the record
    // A refused call may leave no trace: no broadcast, no modified flag and no data in any frame.
    EXPECT_TRUE(g_broadcasts.empty());
    EXPECT_FALSE(modified());
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(-1, stored(-882, frame));
}

TEST_F(DocInfo, NumberAndTextProperties)
{
    double v = 0;
    EXPECT_EQ(-10, getNumber(kDocInfoId, 21, 0, &v));
    ASSERT_EQ(0, setNumber(kDocInfoId, 21, -3, 0.75));
    ASSERT_EQ(1u, g_broadcasts.size());
    EXPECT_EQ(static_cast<WPARAM>(static_cast<LONG>(-863)), g_broadcasts[0].wParam);
    // Frame 3 was reached by setting every frame with -3, yet only one broadcast was sent.
    ASSERT_EQ(0, getNumber(kDocInfoId, 21, 3, &v));
    EXPECT_EQ(0.75, v);

    const char text[] = "Objective 40x";
    // A size of -1 declares a text that runs to its NUL, in contrast to the block of 4 bytes
    // further down.
    ASSERT_EQ(0, call(8172, {{kDocInfoId}, {12}, {1}, {reinterpret_cast<LONG_PTR>(text), MACRO_ARG_IN_TEXT, -1}}));
    char back[4096];
    ASSERT_EQ(0, call(8171, {{kDocInfoId}, {12}, {1}, out(back, sizeof back)}));
    EXPECT_STREQ(text, back);
    // One byte longer than the room declared for it: with 4 bytes, three characters and the NUL
    // fit.
    char small[5] = "zzzz";
    ASSERT_EQ(0, call(8171, {{kDocInfoId}, {12}, {1}, out(small, 4)}));
    EXPECT_STREQ("Obj", small); // cut to the declared room
    // The text was stored for frame 1 only, so frame 0 has none.
    EXPECT_EQ(-10, call(8171, {{kDocInfoId}, {12}, {0}, out(back, sizeof back)}));
    // A stored text longer than 512 bytes is of the wrong size for reading.
    const std::string longText(600, 'x');
    ASSERT_EQ(0,
        call(8172, {{kDocInfoId}, {16}, {0}, {reinterpret_cast<LONG_PTR>(longText.c_str()), MACRO_ARG_IN_TEXT, -1}}));
    EXPECT_EQ(-11, call(8171, {{kDocInfoId}, {16}, {0}, out(back, sizeof back)}));
    // A block without its NUL is not read past its declared size.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(
        -7, call(8172, {{kDocInfoId}, {16}, {1}, {reinterpret_cast<LONG_PTR>(unterminated), MACRO_ARG_IN_TEXT, 4}}));
    // The refused text must not have been stored in part.
    EXPECT_EQ(-10, call(8171, {{kDocInfoId}, {16}, {1}, out(back, sizeof back)}));

    // A text stored where a number is read is of the wrong size.
    CorImgSetFrameData(g_image, text, sizeof text, -879, 0);
    EXPECT_EQ(-11, getNumber(kDocInfoId, 3, 0, &v));
    EXPECT_EQ(-6, getNumber(kDocInfoId + 1, 3, 0, &v));
    EXPECT_EQ(-6, setNumber(kDocInfoId + 1, 3, 0, 1));
    for (int code : {-1, 17, 19, 22, 29, 40, 49, 55, 1000}) {
        EXPECT_EQ(-7, getNumber(kDocInfoId, code, 0, &v)) << code;
        EXPECT_EQ(-7, setNumber(kDocInfoId, code, 0, 1)) << code;
    }
    // -3 can be written to, but a read has one value to return and refuses it.
    EXPECT_EQ(-7, getNumber(kDocInfoId, 0, -3, &v)); // every frame is read only for the date
}

TEST_F(DocInfo, ExposureAndGainFallBackToTheInformationText)
{
    // "Exposure: " then the four numbers at 10, 16, 21 and 26 characters.
    const char info[] = "Camera\nExposure: 0     0    2    500 ms\nGain: 4.5\n";
    CorImgControl(g_image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>(info));
    double v = 0;
    ASSERT_EQ(0, getNumber(-3, 8, -1, &v));
    // The last two numbers are added as seconds and milliseconds: 2 + 500 / 1000 = 2.5.
    EXPECT_DOUBLE_EQ(2.5, v);
    ASSERT_EQ(0, getNumber(-3, 9, -1, &v));
    EXPECT_DOUBLE_EQ(4.5, v);
    ASSERT_EQ(0, setNumber(-3, 8, 0, 0.125)); // the stored tag wins
    ASSERT_EQ(0, getNumber(-3, 8, 0, &v));
    EXPECT_EQ(0.125, v);
    CorImgControl(g_image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>("Gain: 0"));
    // A gain of 0 in the text counts as none. Exposure is asked for frame 1, since frame 0 still
    // has the stored 0.125 and would answer it whatever the text says.
    EXPECT_EQ(-10, getNumber(-3, 9, 1, &v));
    EXPECT_EQ(-10, getNumber(-3, 8, 1, &v));
}

TEST_F(DocInfo, RecordFieldsAndDates)
{
    int32_t value = 0;
    // The call answers -10 because nothing is stored, but still fills in the default value.
    EXPECT_EQ(-10, call(8171, {{kDocInfoId}, {31}, {0}, out(&value)}));
    EXPECT_EQ(1, value); // the two-value record defaults to 1 and 1
    const int32_t seven = 7;
    // Writing one field creates the whole record, so field 30 can be read afterwards and holds its
    // default of 1.
    ASSERT_EQ(0, call(8172, {{kDocInfoId}, {31}, {0}, in(&seven)}));
    ASSERT_EQ(0, call(8171, {{kDocInfoId}, {30}, {0}, out(&value)}));
    EXPECT_EQ(1, value);
    ASSERT_EQ(0, call(8171, {{kDocInfoId}, {31}, {0}, out(&value)}));
    EXPECT_EQ(7, value);

    const int32_t forty = 40;
    ASSERT_EQ(0, call(8172, {{kDocInfoId}, {33}, {0}, in(&forty)})); // offset 8
    unsigned char record[16] = {};
    ASSERT_EQ(0, CorImgGetData(g_image, -848, record));
    int32_t field = 0;
    std::memcpy(&field, record + 8, 4);
    EXPECT_EQ(40, field);
    // Field 34 was never set. It reads as 0 without an error because writing field 33 created the
    // record around it.
    ASSERT_EQ(0, call(8171, {{kDocInfoId}, {34}, {0}, out(&value)})); // offset 4
    EXPECT_EQ(0, value);
    EXPECT_EQ(-7, call(8171, {{kDocInfoId}, {33}, {0}, out(&value, 2)}));

    double d = 0;
    ASSERT_EQ(0, setNumber(kDocInfoId, 53, 0, 2.5));
    ASSERT_EQ(0, getNumber(kDocInfoId, 53, 0, &d));
    EXPECT_EQ(2.5, d);
    ASSERT_EQ(0, getNumber(kDocInfoId, 52, 0, &d));
    // Storing 53 also makes its neighbour 52 readable, as 0 instead of -10.
    EXPECT_EQ(0.0, d);

    EXPECT_EQ(-10, getNumber(kDocInfoId, 20, -3, &d));
    const double date = 45000.5; // a day and a half past noon
    ASSERT_EQ(0, setNumber(kDocInfoId, 20, -3, date));
    ASSERT_EQ(0, getNumber(kDocInfoId, 20, -3, &d));
    // Compared with a tolerance of 1e-6 of a day, about 0.09 seconds, rather than exactly.
    EXPECT_NEAR(date, d, 1e-6);
    // Gives one frame a different date after all of them were set together; reading frame 2 must
    // return its own.
    ASSERT_EQ(0, setNumber(kDocInfoId, 20, 2, date + 1));
    ASSERT_EQ(0, getNumber(kDocInfoId, 20, 2, &d));
    EXPECT_NEAR(date + 1, d, 1e-6);
}

TEST_F(DocInfo, DocumentInformation)
{
    int32_t value = 0;
    const auto get = [&](int attribute, int doc, void* out, LONG size) {
        return call(8070, {{attribute}, {doc}, {reinterpret_cast<LONG_PTR>(out), MACRO_ARG_OUT, size}});
    };
    // Four 16-bit values, beginning with width, height and type, then a rectangle of four 32-bit
    // values at offset 8. Its last two are the last column and row, so 8 by 6 pixels give 7 and 5.
    unsigned char summary[24] = {};
    ASSERT_EQ(0, get(7, kDocInfoId, summary, 24));
    uint16_t head[4];
    int32_t rect[4];
    std::memcpy(head, summary, sizeof head);
    std::memcpy(rect, summary + 8, sizeof rect);
    EXPECT_EQ(8, head[0]);
    EXPECT_EQ(6, head[1]);
    EXPECT_EQ(IMC_GRAY, head[2]);
    EXPECT_EQ(8, head[3]);
    EXPECT_EQ(7, rect[2]);
    EXPECT_EQ(5, rect[3]);
    // One byte less than the summary needs is refused; it is not cut short as a text is.
    EXPECT_EQ(-7, get(7, kDocInfoId, summary, 23));

    // One third: the zoom factor -3.
    g_zoom = -3;
    ASSERT_EQ(0, get(35, -3, &value, 4));
    // 100 / 3 without its fraction.
    EXPECT_EQ(33, value);
    g_zoom = 2;
    ASSERT_EQ(0, get(35, kDocInfoId, &value, 4));
    EXPECT_EQ(200, value);
    ASSERT_EQ(0, get(33, kDocInfoId, &value, 4));
    EXPECT_EQ(12, value);
    ASSERT_EQ(0, get(34, kDocInfoId, &value, 4));
    EXPECT_EQ(34, value);
    EXPECT_EQ(-6, get(35, kDocInfoId + 1, &value, 4));

    char title[6] = "zzzzz";
    ASSERT_EQ(0, get(27, kDocInfoId, title, sizeof title));
    EXPECT_STREQ("Cells", title); // cut to the declared room
    // An unknown document gives an empty window title and 0, whereas the other attributes tried
    // here answer -6 for it.
    ASSERT_EQ(0, get(27, kDocInfoId + 1, title, sizeof title));
    EXPECT_STREQ("", title);
    CorImgControl(g_image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("Mitosis"));
    char text[4096];
    // Attribute 20 reads the title stored in the image, which is independent of the window title
    // that 27 returns.
    ASSERT_EQ(0, get(20, -3, text, sizeof text));
    EXPECT_STREQ("Mitosis", text);

    int16_t ids[3] = {-1, -1, -1};
    // The second argument is the number of ids wanted, not a document. The answer is the number
    // written, limited by both this number and the declared room: 2 bytes hold one 16-bit id.
    EXPECT_EQ(2, get(6, 3, ids, sizeof ids));
    EXPECT_EQ(11, ids[0]);
    EXPECT_EQ(kDocInfoId, ids[1]);
    EXPECT_EQ(1, get(6, 3, ids, 2)); // the declared room holds one
    EXPECT_EQ(1, get(6, 1, ids, sizeof ids));

    EXPECT_EQ(-6, get(20, kDocInfoId + 1, text, sizeof text));
    for (int attribute : {0, 5, 8, 28, 30, 37})
        EXPECT_EQ(-7, get(attribute, kDocInfoId, text, sizeof text)) << attribute;
    EXPECT_EQ(-7, call(8070, {{7}, {kDocInfoId}, {0}}));
}

TEST_F(DocInfo, FindIgnoresCaseAndAnswersMinusTwoWhenNothingMatches)
{
    const auto find = [&](const char* title) {
        return call(8160, {{reinterpret_cast<LONG_PTR>(title), MACRO_ARG_IN_TEXT, -1}});
    };
    // The whole title has to match apart from case, so a title that merely begins alike, such as
    // Nucleus, is not found.
    EXPECT_EQ(kDocInfoId, find("cells.tif"));
    EXPECT_EQ(11, find("NUCLEI"));
    EXPECT_EQ(-2, find("Nucleus"));
    EXPECT_EQ(-2, find(""));
}

TEST_F(DocInfo, ClickGivesTheCursorInImageCoordinates)
{
    const char prompt[] = "Click a cell";
    POINT point {-5, -5};
    const auto click = [&](LONG size) {
        return call(8090,
            {{reinterpret_cast<LONG_PTR>(prompt), MACRO_ARG_IN_TEXT, -1},
                {reinterpret_cast<LONG_PTR>(&point), MACRO_ARG_OUT, size}});
    };
    // 1 reports a point. The prompt must have arrived unchanged, and the point must be the
    // converted one, not the window point.
    ASSERT_EQ(1, click(sizeof point));
    EXPECT_EQ(prompt, g_prompt);
    EXPECT_EQ(g_windowPoint.x / 2 + 1, point.x);
    EXPECT_EQ(g_windowPoint.y / 2 + 2, point.y);

    g_clickAnswer = -1; // the prompt cancelled
    EXPECT_EQ(-1, click(sizeof point));
    // Cancelling clears the point, so the caller does not go on with old coordinates.
    EXPECT_EQ(0, point.x);
    EXPECT_EQ(0, point.y);
    point = POINT {-5, -5};
    EXPECT_EQ(-7, click(sizeof point - 1));
    EXPECT_EQ(-5, point.x); // nothing written into a block too small
}

// The export inside the main program's process.
class DocGetExport : public DocInfo {
protected:
    void SetUp() override
    {
        DocInfo::SetUp();
        // Needs the main window that the base class has just created. TearDown goes the other way
        // and closes the connection before that window is destroyed.
        ASSERT_EQ(InitIpc(main, nullptr), 1);
    }
    void TearDown() override
    {
        CloseIpc();
        DocInfo::TearDown();
    }
};

TEST_F(DocGetExport, LocalAndServedAttributes)
{
    int16_t id = 0;
    ASSERT_EQ(0, VtDocGet(1, 0, &id));
    // Ids, image handles and counts are written as 16-bit values, the zoom below as a 32-bit one;
    // the variable has to match the attribute.
    EXPECT_EQ(kDocInfoId, id);
    int16_t image = -1;
    ASSERT_EQ(0, VtDocGet(3, kDocInfoId, &image));
    EXPECT_EQ(g_image, image);
    EXPECT_EQ(-6, VtDocGet(3, kDocInfoId + 1, &image));
    int16_t count = 0;
    ASSERT_EQ(0, VtDocGet(5, 0, &count));
    EXPECT_EQ(2, count);

    g_zoom = -3;
    int32_t zoom = 0;
    ASSERT_EQ(0, VtDocGet(35, -3, &zoom));
    EXPECT_EQ(33, zoom);
    int16_t ids[2] = {};
    EXPECT_EQ(2, VtDocGet(6, 2, ids));
    EXPECT_EQ(11, ids[0]);
    // The export answers -5 for an attribute it does not know, where the served command answers -7
    // for 28.
    EXPECT_EQ(-5, VtDocGet(4, -3, &zoom));
    EXPECT_EQ(-5, VtDocGet(28, -3, &zoom));
    EXPECT_EQ(-7, VtDocGet(1, 0, nullptr));

    CorImgFree(g_image);
    // With -1, docMain reports neither an active window nor an image, and TearDown does not free
    // the image again.
    g_image = -1; // no image window any more
    EXPECT_EQ(-6, VtDocGet(1, 0, &id));
}

} // namespace

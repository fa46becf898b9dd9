// The scopes of the frame property editors on real image windows: which
// scopes a sequence offers and which frames each one names (Z stacks,
// ranges, time-point groups, image sets through a stand-in set manager),
// the dimension analysis, the stack sizes of a frame count, and the
// statements a property edit records, replayed headless to the same tags.
#include "batch_run.h"
#include "frame_fixture.h"
#include "model/frame_scope.h"
#include "model/imagewin.h"
#include "model/macroflags.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/toolevent.h"
#include "ui/imagewin.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtsys/harness.h"
#include "vtutil/timeprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace frame_scope_tests {
namespace {

// setZ skips these entries, so such a frame gets no tag at all rather than a tag that holds NaN.
constexpr double kNoZ = NAN; // a frame without a Z tag

// One notification as the tool client received it. For a property edit wParam carries the tag that
// changed and lParam the view of the document, which the recording tests check.
struct Heard {
    UINT event;
    WPARAM wParam;
    LPARAM lParam;
};
// Filled by listener() during a test. It outlives the test object, so SetUp clears it, and a test
// that counts announcements clears it again once its image is open.
std::vector<Heard> g_heard;
int WINAPI listener(HWND, int, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    // Other events are dropped, so a count of 1 means one announcement of a changed document and
    // is not disturbed by whatever else the frame sends while windows open and close.
    if (event == TE_DOC_INFO_CHANGED)
        g_heard.push_back({event, wParam, lParam});
    return 0;
}

// The views handed to the property page hook, in call order. A repeated view would appear twice,
// which lets the tests detect a document that is refreshed more than once.
std::vector<HWND> g_refreshed;
void refreshed(HWND view)
{
    g_refreshed.push_back(view);
}

// Gives a test a real main frame with image windows, a listening tool client and a recorder that
// is switched on. The scope functions work on the active window and on process-wide flags, so
// SetUp puts these into a known state and TearDown takes the hooks out again before the frame
// goes.
class FrameScopes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The helper uses fatal assertions, which leave only the function they stand in. The
        // wrapper makes SetUp stop as well, so nothing below runs with a null frame.
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        saved = programSettings();
        // Document ids appear in recorded statements, so the counter starts from the same value in
        // each test.
        SetDocumentIdCounter(0);
        SetScriptRunFlag(0);
        SetMacroRunningFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        SetSetManagerGet(nullptr);
        SetPropertyPageRefresh(&refreshed);
        g_heard.clear();
        g_refreshed.clear();
        // Registration has to follow openImageFrame, because opening the frame clears the client
        // table. That clearing also drops the listener of the previous test.
        RegisterToolClient(frame, CLIENT_TYPE_ALL, &listener);
    }
    void TearDown() override
    {
        // The hooks are taken out before the windows close, so closing cannot call back into the
        // test's functions.
        SetSetManagerGet(nullptr);
        SetPropertyPageRefresh(nullptr);
        SetRecordingFlag(0);
        // Edited images carry the modified flag. Any message box that closing them raises is
        // answered with No, so the run does not stop to wait for a user.
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        CloseAllImages();
        vtsys::harness::setMessageBoxResponder(nullptr);
        // Messages posted by the closing windows are handled while the frame still exists;
        // closeMainFrame then deletes the frame and discards what is left in the queue.
        vtsys::harness::pumpPending();
        closeMainFrame(frame);
        // Restored last, so changes made to the settings while the images and the frame close are
        // undone too.
        programSettings() = saved;
    }

    // Creates a gray image of 8 x 6 pixels with the given number of frames and opens it in a
    // window. The messages are pumped before returning, so the window has settled before a test
    // relies on it being the active one. Callers get the image and document id from the view
    // through imageOf and docIdOf.
    HWND openSequence(int frames)
    {
        const int image = CorImgCreateEx(8, 6, frames, IMC_GRAY, 0);
        HWND view = OpenImageWindow(nullptr, image, "seq", 0);
        vtsys::harness::pumpPending();
        return view;
    }
    // Gives -1 for a window without an image record, so a failed open shows up as an invalid
    // image.
    static int imageOf(HWND view)
    {
        const ImageWindowRecord* record = GetImageWindowRecord(view);
        return record ? record->image : -1;
    }
    // Gives 0 when the window has no record. The result is 16 bits wide and unsigned, so it can
    // never equal the -1 that g_setDoc starts with.
    static uint16_t docIdOf(HWND view)
    {
        const ImageWindowRecord* record = GetImageWindowRecord(view);
        return record ? record->docId : 0;
    }
    // Entry f goes to frame f. A vector shorter than the sequence leaves the remaining frames
    // without a tag, and an empty one writes nothing.
    static void setZ(int image, const std::vector<double>& z)
    {
        for (size_t f = 0; f < z.size(); ++f)
            if (!std::isnan(z[f]))
                CorImgSetFrameData(image, &z[f], sizeof z[f], kTagStageZ, static_cast<int>(f));
    }
    static void setDouble(int image, LONG tag, int frame, double value)
    {
        CorImgSetFrameData(image, &value, sizeof value, tag, frame);
    }
    static void setText(int image, LONG tag, int frame, const std::string& text)
    {
        // The size includes the terminating null, so "A1" is stored as 3 bytes and an empty text
        // still as 1.
        CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(text.size() + 1), tag, frame);
    }
    static void setTime(int image, int frame, uint64_t ticks)
    {
        // The time point is stored as its 8 raw bytes, without conversion to a date.
        CorImgSetFrameData(image, &ticks, sizeof ticks, kTagTimePoint, frame);
    }
    // Reduces the targets to their frame numbers and keeps the order, so the comparisons also fail
    // on a wrong order or a duplicate.
    static std::vector<int> framesOf(const TargetFrameList& list)
    {
        std::vector<int> frames;
        for (const TargetFrame& t : list)
            frames.push_back(t.frame);
        return frames;
    }
    // The recorded statements without the "\tret = " and line ends.
    static std::vector<std::string> statements()
    {
        std::vector<std::string> lines;
        const std::string& text = RecordedText();
        // Each round takes the text up to the next line end and continues one past it. A last line
        // without a line end runs to the end of the text, and the step past it ends the loop.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // prefix is seven characters long, counting the tab as one, hence the substr(7).
            if (line.rfind("\tret = ", 0) == 0)
                line = line.substr(7);
            if (!line.empty())
                lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }

    HWND frame = nullptr;
    ProgramSettings saved;
};

// ---- The scope table -------------------------------------------------------

TEST_F(FrameScopes, EachSequenceOffersItsScopesAndEachScopeNamesItsFrames)
{
    // One sequence with what it should offer and name. The digit that ends the name of each frame
    // list is the number `scopes` uses for that scope: range3 belongs to 3 and stack5 to 5.
    struct Case {
        const char* name;
        int frames;
        // First frame, count and on/off. {3, 3, 1} covers frames 3, 4 and 5 and is on.
        COR_FRAME_RANGE range; // count 0: left as the image made it
        std::vector<double> z;
        int current;
        // The order matters, since the vectors are compared as they are: the narrower scopes 5 and
        // 3 come before 2 and 1. A sequence of one frame offers 2 alone.
        std::vector<int> scopes;
        UINT message;
        // In these cases a scope can name frames without being offered. Scope 3 is offered when
        // the range is on and covers less than the sequence. Scope 5 is offered when a second
        // stack begins: LastFrameAlone names just frame 2 of three, yet is not offered it, because
        // 0, 1, 2 is a single stack.
        std::vector<int> current1, all2, range3, stack5;
    };
    const std::vector<double> none;
    // A stack grows in both directions from the current frame while the Z step matches. In
    // TwoStacks frame 4 steps from 1 to 2, so the step is 1; frame 3 fits, but frame 2 to 3 is -2,
    // leaving 3, 4, 5. In TwoStacksLastOfFirst frame 2 steps by -2 to frame 3 and no neighbour
    // repeats that, leaving 2, 3. With a step of 1, a step of 1.02 still fits and one of 1.1 does
    // not. Without a next frame the stack is the current frame alone; without a Z on the current
    // frame it is empty.
    const Case cases[] = {
        {"OneFrame", 1, {}, none, 0, {2}, IDS_SCOPE_MSG_NOT_IN_SET, {0}, {0}, {0}, {}},
        {"TwoFramesNoTags", 2, {}, none, 1, {2, 1}, IDS_SCOPE_MSG_NOT_IN_SET, {1}, {0, 1}, {0, 1}, {}},
        {"PartialRangeOn", 10, {3, 3, 1}, none, 4, {3, 2, 1}, IDS_SCOPE_MSG_NOT_IN_SET, {4},
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 4, 5}, {}},
        // The range's frames are named even while it is off, but not offered.
        {"PartialRangeOff", 10, {3, 3, 0}, none, 4, {2, 1}, IDS_SCOPE_MSG_NOT_IN_SET, {4},
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 4, 5}, {}},
        {"WholeRangeOn", 4, {0, 4, 1}, none, 0, {2, 1}, IDS_SCOPE_MSG_NOT_IN_SET, {0}, {0, 1, 2, 3}, {0, 1, 2, 3}, {}},
        {"TwoStacks", 6, {}, {0, 1, 2, 0, 1, 2}, 4, {5, 2, 1}, IDS_SCOPE_MSG_Z_STACK, {4}, {0, 1, 2, 3, 4, 5},
            {0, 1, 2, 3, 4, 5}, {3, 4, 5}},
        // The step is always that from the current frame to the next.
        {"TwoStacksLastOfFirst", 6, {}, {0, 1, 2, 0, 1, 2}, 2, {5, 2, 1}, IDS_SCOPE_MSG_Z_STACK, {2},
            {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {2, 3}},
        {"WithinTwoPercent", 4, {}, {0, 1, 2.01, 3}, 0, {2, 1}, IDS_SCOPE_MSG_Z_STACK, {0}, {0, 1, 2, 3}, {0, 1, 2, 3},
            {0, 1, 2, 3}},
        {"ExactlyTwoPercent", 3, {}, {0, 1, 2.02}, 0, {2, 1}, IDS_SCOPE_MSG_Z_STACK, {0}, {0, 1, 2}, {0, 1, 2},
            {0, 1, 2}},
        {"BeyondTwoPercent", 3, {}, {0, 1, 2.1}, 0, {5, 2, 1}, IDS_SCOPE_MSG_Z_STACK, {0}, {0, 1, 2}, {0, 1, 2},
            {0, 1}},
        {"Descending", 4, {}, {10, 9, 8, 7}, 1, {2, 1}, IDS_SCOPE_MSG_Z_STACK, {1}, {0, 1, 2, 3}, {0, 1, 2, 3},
            {0, 1, 2, 3}},
        {"DescendingThenAscending", 6, {}, {10, 9, 8, 9, 10, 11}, 4, {5, 2, 1}, IDS_SCOPE_MSG_Z_STACK, {4},
            {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {2, 3, 4, 5}},
        {"CurrentFrameWithoutZ", 4, {}, {0, 1, kNoZ, 3}, 2, {2, 1}, IDS_SCOPE_MSG_Z_STACK, {2}, {0, 1, 2, 3},
            {0, 1, 2, 3}, {}},
        {"GapEndsTheStack", 5, {}, {0, 1, 2, kNoZ, 4}, 1, {2, 1}, IDS_SCOPE_MSG_Z_STACK, {1}, {0, 1, 2, 3, 4},
            {0, 1, 2, 3, 4}, {0, 1, 2}},
        {"LastFrameAlone", 3, {}, {0, 1, 2}, 2, {2, 1}, IDS_SCOPE_MSG_Z_STACK, {2}, {0, 1, 2}, {0, 1, 2}, {2}},
        {"NoStep", 3, {}, {5, 5, 5}, 0, {2, 1}, IDS_SCOPE_MSG_NOT_IN_SET, {0}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND view = openSequence(c.frames);
        ASSERT_NE(view, nullptr);
        const int image = imageOf(view);
        // A range is written only for cases that give one; the others test the range the image was
        // created with, which names the whole sequence.
        if (c.range.count > 0)
            CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, const_cast<COR_FRAME_RANGE*>(&c.range));
        setZ(image, c.z);
        CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, c.current, 0, nullptr);
        // BuildTargetFrames is given no image and works on the active window. If another window
        // were active, the checks below would be about the wrong sequence.
        ASSERT_EQ(GetActiveImageWindow(), view);

        // The -1 stands for no image set, as ActiveSetId() returns it, so the offer rests on the
        // frame range and the Z tags.
        const ScopeOffer offer = OfferedScopes(image, -1);
        EXPECT_EQ(offer.scopes, c.scopes);
        EXPECT_EQ(offer.message, c.message);
        // With a single scope there is nothing to choose, so the list is disabled.
        EXPECT_EQ(offer.listEnabled(), c.scopes.size() > 1);
        EXPECT_FALSE(offer.inSet);

        // The list starts with a stale entry for frame 99, which must be gone after the first
        // call. The same list is then reused, so each later call has to replace the frames of the
        // one before.
        TargetFrameList list {{1, nullptr, 0, 99}};
        EXPECT_EQ(BuildTargetFrames(kScopeCurrentFrame, -1, &list), static_cast<int>(c.current1.size()));
        EXPECT_EQ(framesOf(list), c.current1);
        BuildTargetFrames(kScopeAllFrames, -1, &list);
        EXPECT_EQ(framesOf(list), c.all2);
        BuildTargetFrames(kScopeFrameRange, -1, &list);
        EXPECT_EQ(framesOf(list), c.range3);
        BuildTargetFrames(kScopeZStack, -1, &list);
        EXPECT_EQ(framesOf(list), c.stack5);
        // Checks the targets of the Z stack, the last list built. It passes without a check where
        // the case expects no stack.
        for (const TargetFrame& t : list) {
            EXPECT_EQ(t.view, view);
            EXPECT_EQ(t.image, image);
            EXPECT_EQ(t.docId, docIdOf(view));
        }
        // The window is closed and its messages handled before the next case, so that the next
        // sequence becomes the active window.
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

// With no image window open the call must return 0 and also empty the list it was given, so a
// caller that ignores the result does not write to old targets.
TEST_F(FrameScopes, WithoutAnImageWindowNoScopeNamesAFrame)
{
    TargetFrameList list {{1, nullptr, 0, 0}};
    EXPECT_EQ(BuildTargetFrames(kScopeAllFrames, -1, &list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ActiveSetId(), -1);
}

// ---- Image sets through a stand-in set manager -----------------------------

// Set 7: 3 channels x 4 Z positions, frame = z * 3 + channel of the
// document g_setDoc; every other set is unknown.
std::vector<LONG> g_codes;
// While this is -1 no document matches, because document ids are not negative. A test sets it to
// the id of its own document to make that document part of set 7.
LONG g_setDoc = -1;
// Answers the queries the scope code makes, according to `code`. A result goes through `output`
// with a return of 0; an unknown set or code returns -7 and leaves `output` alone.
LONG standInSetManager(LONG setId, LONG code, LONG index, void* input, void* output)
{
    // Noted before any check, so refused queries are recorded too and a test can compare the exact
    // sequence of calls.
    g_codes.push_back(code);
    struct Pair {
        LONG dimension, value;
    };
    // This must come before the check of setId: the caller asks it to find out which set a
    // document belongs to and cannot name the set yet. The document id arrives in `index`.
    if (code == 105) { // the set of a document's frames
        *static_cast<LONG*>(output) = index == g_setDoc ? 7 : -1;
        return 0;
    }
    if (setId != 7)
        return -7;
    switch (code) {
    // The size of one dimension, named by the first pair. With index 1 dimension 0 gives 3,
    // dimension 1 gives 4 and the other three give 1. The dimension is used directly as an array
    // index, so it has to lie between 0 and 4.
    case 101: {
        const auto* pairs = static_cast<const Pair*>(input);
        if (index == 1) {
            const LONG counts[] = {3, 4, 1, 1, 1};
            *static_cast<LONG*>(output) = counts[pairs[0].dimension];
        } else {
            *static_cast<LONG*>(output) = 1;
        }
        return 0;
    }
    case 122: { // the current location: channel 1, Z 2
        const LONG location[5] = {1, 2, 0, 0, 0};
        // Copies five LONGs, one for each dimension, so the caller's buffer must have room for all
        // of them.
        std::memcpy(output, location, sizeof location);
        return 0;
    }
    // The frame at a location. The position of the pairs decides, not their dimension member:
    // channel first, Z second. Channel 1 at Z 2 gives 2 * 3 + 1 = 7.
    case 103: {
        const auto* pairs = static_cast<const Pair*>(input);
        *static_cast<LONG*>(output) = pairs[1].value * 3 + pairs[0].value;
        return 0;
    }
    default:
        return -7;
    }
}

// The same image is looked at as a member of set 7 and then under a set id the manager refuses,
// which shows that membership is decided by the manager's answers and not by the image.
TEST_F(FrameScopes, AnImageOfASetOffersTheSetWideScopesWhichNameNoFrame)
{
    HWND view = openSequence(12);
    const int image = imageOf(view);
    g_setDoc = docIdOf(view);
    setZ(image, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}); // ignored in a set
    EXPECT_EQ(ActiveSetId(), -1) << "no set manager";
    SetSetManagerGet(&standInSetManager);
    EXPECT_EQ(ActiveSetId(), 7);

    const ScopeOffer offer = OfferedScopes(image, 7);
    EXPECT_TRUE(offer.inSet);
    EXPECT_EQ(offer.channels, 3);
    EXPECT_EQ(offer.zPositions, 4);
    // The set adds 6 and 4, and 5 now comes from its 4 Z positions. The message is the one for a
    // set although the frames also carry Z tags.
    EXPECT_EQ(offer.scopes, (std::vector<int> {6, 5, 4, 2, 1}));
    EXPECT_EQ(offer.message, IDS_SCOPE_MSG_IN_SET);

    TargetFrameList list;
    // The channel is held at the current one while Z runs from 0 to 3: 0 * 3 + 1 = 1, then 4, 7
    // and 10. The Z tags written above would have given a stack of three neighbouring frames
    // instead.
    EXPECT_EQ(BuildTargetFrames(kScopeZStack, 7, &list), 4);
    EXPECT_EQ(framesOf(list), (std::vector<int> {1, 4, 7, 10})) << "channel 1 at every Z";
    for (int scope : {kScopeImageSet, kScopeChannel}) {
        g_codes.clear();
        // A stale target again, since these scopes must empty the list as well as return their
        // special value.
        list = {{1, view, image, 0}};
        EXPECT_EQ(BuildTargetFrames(scope, 7, &list), kSetScopeNoFrames);
        EXPECT_TRUE(list.empty());
        // The current location is asked once and then one size for each of the five dimensions.
        // Code 103 is absent: no location is turned into a frame.
        EXPECT_EQ(g_codes, (std::vector<LONG> {122, 101, 101, 101, 101, 101}));
    }

    // A set the manager does not know: the image is treated as outside one.
    const ScopeOffer unknown = OfferedScopes(image, 8);
    EXPECT_FALSE(unknown.inSet);
    EXPECT_EQ(unknown.scopes, (std::vector<int> {5, 2, 1}));
    EXPECT_EQ(unknown.message, IDS_SCOPE_MSG_Z_STACK);
}

// ---- Time-point groups -----------------------------------------------------

TEST_F(FrameScopes, TimePointGroupsAreRunsOfEqualTimePoints)
{
    HWND view = openSequence(7);
    const int image = imageOf(view);
    // Here only equality between time points matters, so small numbers serve as well as real
    // times.
    const uint64_t a = 100, b = 200, c = 300;
    const uint64_t times[] = {a, a, b, b, b, c};
    for (int f = 0; f < 6; ++f)
        setTime(image, f, times[f]); // frame 6 has none
    // Three runs: frames 0-1, 2-4 and 5. Frame 6 has no time point and does not form a group.
    EXPECT_EQ(TimePointGroupCount(image), 3);
    struct Case {
        int scope;
        int current;
        std::vector<int> frames;
    };
    // kScopeTimePoint follows the current frame. kScopeTimeGroup + n names group n, counted from
    // 0, wherever the current frame is; n = 3 lies past the last of the three groups and gives an
    // empty list, not an error.
    const Case cases[] = {
        {kScopeTimePoint, 3, {2, 3, 4}},
        {kScopeTimePoint, 0, {0, 1}},
        {kScopeTimePoint, 5, {5}},
        {kScopeTimePoint, 6, {}}, // the current frame has no time point
        {kScopeTimeGroup + 0, 0, {0, 1}},
        {kScopeTimeGroup + 1, 0, {2, 3, 4}},
        {kScopeTimeGroup + 2, 0, {5}},
        {kScopeTimeGroup + 3, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << k.scope << " current " << k.current);
        CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, k.current, 0, nullptr);
        TargetFrameList list;
        BuildTargetFrames(k.scope, -1, &list);
        EXPECT_EQ(framesOf(list), k.frames);
    }
    // The same time point coming back later is another group; scope 7
    // names the first group with the current frame's time point.
    setTime(image, 6, a);
    CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 6, 0, nullptr);
    // The current frame is 6, yet the result is frames 0 and 1, because the search stops at the
    // first group with the same time point. Frame 6 is not in the result although it is the
    // current frame.
    EXPECT_EQ(ScopeFrames(image, kScopeTimePoint), (std::vector<int> {0, 1}));
    // Frame 6 repeats the time point of frames 0 and 1 but does not touch them, so it forms a
    // fourth group with index 3.
    EXPECT_EQ(ScopeFrames(image, kScopeTimeGroup + 3), (std::vector<int> {6}));
}

// ---- Dimension analysis ----------------------------------------------------

TEST_F(FrameScopes, TheAnalysisFindsWellsTimePointsStagePositionsAndStacks)
{
    // The tags of one image and the dimensions expected from them. The two kind and count pairs
    // are the dimensions reported, 0 and 0 where there is none; `stacks` is the function's return
    // value.
    struct Case {
        const char* name;
        int frames;
        std::vector<const char*> wells; // "" none
        std::vector<uint64_t> times;    // 0 none
        std::vector<double> x, y, z;    // NaN none
        int kind1, count1, kind2, count2, stacks;
    };
    const double n = NAN;
    // Wells count distinct labels, so A1, A1, A2, A2, A1, A1 gives 2. Time points 10, 20, 30, 10,
    // 20, 30 give 3. In PositionsWithTime the first position lasts two frames, so 4 / 2 = 2
    // positions. With wells present the stage positions are not reported. For Z, 0, 1, 2.1 counts
    // as two stacks because the second step differs too much from the first, while equal values or
    // a lone value give none.
    const Case cases[] = {
        {"Nothing", 3, {}, {}, {}, {}, {}, 0, 0, 0, 0, 0},
        {"TwoStacks", 6, {}, {}, {}, {}, {0, 1, 2, 0, 1, 2}, 0, 0, 0, 0, 2},
        {"OneStack", 4, {}, {}, {}, {}, {0, 1, 2.01, 3}, 0, 0, 0, 0, 1},
        {"NewStackAtTheThird", 3, {}, {}, {}, {}, {0, 1, 2.1}, 0, 0, 0, 0, 2},
        {"ThreeDescendingStacks", 9, {}, {}, {}, {}, {2, 1, 0, 2, 1, 0, 2, 1, 0}, 0, 0, 0, 0, 3},
        {"ZWithoutStep", 3, {}, {}, {}, {}, {4, 4, 4}, 0, 0, 0, 0, 0},
        {"ZOnlyOnFrameZero", 3, {}, {}, {}, {}, {1, n, n}, 0, 0, 0, 0, 0},
        {"Wells", 6, {"A1", "A1", "A2", "A2", "A1", "A1"}, {}, {}, {}, {}, kDimensionWell, 2, 0, 0, 0},
        {"WellsThenTime", 4, {"A1", "B1", "A1", "B1"}, {10, 10, 20, 20}, {}, {}, {}, kDimensionWell, 2,
            kDimensionTimePoint, 2, 0},
        {"TimeUntilTheFirstRepeats", 6, {}, {10, 20, 30, 10, 20, 30}, {}, {}, {}, kDimensionTimePoint, 3, 0, 0, 0},
        {"TimeRunsOfTwo", 6, {}, {10, 10, 20, 20, 30, 30}, {}, {}, {}, kDimensionTimePoint, 3, 0, 0, 0},
        // Frames 0-2 at one place, then the next place: 9 frames / 3.
        {"RepeatedPositions", 9, {}, {}, {5, 5, 5, 6, 6, 6, 7, 7, 7}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {},
            kDimensionStageXY, 3, 0, 0, 0},
        {"PositionsWithTime", 4, {}, {10, 20, 10, 20}, {0, 0, 1, 1}, {0, 0, 0, 0}, {}, kDimensionTimePoint, 2,
            kDimensionStageXY, 2, 0},
        // Different positions from frame 0 on, without a calibration: none.
        {"MovingWithoutCalibration", 4, {}, {}, {0, 1, 2, 3}, {0, 0, 0, 0}, {}, 0, 0, 0, 0, 0},
        {"WellsHideStagePositions", 4, {"A1", "A2", "A3", "A4"}, {}, {0, 0, 1, 1}, {0, 0, 0, 0}, {}, kDimensionWell, 4,
            0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int image = CorImgCreateEx(4, 4, c.frames, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        for (size_t f = 0; f < c.wells.size(); ++f)
            if (*c.wells[f])
                setText(image, kTagSiteLabel, static_cast<int>(f), c.wells[f]);
        for (size_t f = 0; f < c.times.size(); ++f)
            if (c.times[f])
                setTime(image, static_cast<int>(f), c.times[f]);
        // The bound is taken from x alone, so a case that gives x values needs at least as many y
        // values.
        for (size_t f = 0; f < c.x.size(); ++f) {
            setDouble(image, kTagStageX, static_cast<int>(f), c.x[f]);
            setDouble(image, kTagStageY, static_cast<int>(f), c.y[f]);
        }
        setZ(image, c.z);
        // Starting at -1 shows that the function really writes 0 for a missing dimension and does
        // not just leave the variables alone.
        int kind1 = -1, count1 = -1, kind2 = -1, count2 = -1;
        EXPECT_EQ(AnalyseFrameDimensions(image, 12345, &kind1, &count1, &kind2, &count2), c.stacks);
        EXPECT_EQ(kind1, c.kind1);
        EXPECT_EQ(count1, c.count1);
        EXPECT_EQ(kind2, c.kind2);
        EXPECT_EQ(count2, c.count2);
        // This image was never opened in a window, so CloseAllImages in TearDown is not relied on
        // and the test frees it itself.
        CorImgFree(image);
    }
}

TEST_F(FrameScopes, MovingPositionsCountTheFramesNearFrameZeroByTheCalibration)
{
    const int image = CorImgCreateEx(4, 4, 6, IMC_GRAY, 0);
    // With the calibration below, frames 0 to 2 at 0, 0.5 and 0.9 are near and frame 3 at 1.2 is
    // not. Frames 4 and 5 come back to 0.2 and 0.1, yet the expected count stays 3, so it is not
    // the total of near frames, which would be 5.
    const double xs[] = {0, 0.5, 0.9, 1.2, 0.2, 0.1};
    for (int f = 0; f < 6; ++f) {
        setDouble(image, kTagStageX, f, xs[f]);
        setDouble(image, kTagStageY, f, 0);
    }
    // Pixels of 0.1 units: frames within 1.0 of frame 0 are near it.
    OPXCAL calibration = OpxCalCreateSpatial();
    double size = 0.1;
    // Both axes need the size, as a new calibration is filled in one axis at a time.
    for (int axis = 0; axis < 2; ++axis)
        ASSERT_EQ(OpxCalSpatialAttr(calibration, OPXCAL_SP_SET_PIXEL_SIZE, axis, 0, &size), 0);
    ASSERT_EQ(OpxCalSetSpatial(image, calibration), 0);
    int kind1 = 0, count1 = 0;
    EXPECT_EQ(AnalyseFrameDimensions(image, 0, &kind1, &count1, nullptr, nullptr), 0);
    EXPECT_EQ(kind1, kDimensionStageXY);
    EXPECT_EQ(count1, 3);
    CorImgFree(image);
    // The test created the calibration and frees it itself, after the image it was set on.
    OpxCalFreeSpatial(calibration);
}

TEST_F(FrameScopes, TheAnalysisKeepsTheDateOfEachTimePointGroup)
{
    const int image = CorImgCreateEx(4, 4, 4, IMC_GRAY, 0);
    std::vector<double> expected;
    // Two groups of two frames. FILETIME counts units of 100 nanoseconds, so the difference of
    // 100000000 units is 10 seconds.
    const uint64_t ticks[]
        = {132000000000000000ull, 132000000000000000ull, 132000000100000000ull, 132000000100000000ull};
    for (int f = 0; f < 4; ++f)
        setTime(image, f, ticks[f]);
    // One value from each group, since a date is expected once for a group and not once for a
    // frame.
    for (uint64_t t : {ticks[0], ticks[2]}) {
        FILETIME time {};
        // FILETIME holds the low 32 bits before the high ones, which matches a 64-bit integer on
        // Windows, so the bytes can be copied as they are.
        std::memcpy(&time, &t, sizeof time);
        double date = 0;
        ASSERT_TRUE(KsFileTimeToDate(time, &date));
        expected.push_back(date);
    }
    // All four outputs may be null when a caller wants just the dates or the stack count.
    AnalyseFrameDimensions(image, 0, nullptr, nullptr, nullptr, nullptr);
    // Exact equality is fine here for doubles, as the expected dates came from the same conversion
    // of the same ticks.
    EXPECT_EQ(AnalysedTimePoints(), expected);
    // Ten seconds apart: 10 / 86400 of a day.
    EXPECT_NEAR(expected[1] - expected[0], 10.0 / 86400, 1e-9);
    CorImgFree(image);
    // An image without time points must leave the list empty. The list is shared between analyses,
    // so dates kept from the previous image would otherwise be taken for this one's.
    const int other = CorImgCreateEx(4, 4, 2, IMC_GRAY, 0);
    AnalyseFrameDimensions(other, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(AnalysedTimePoints().empty()) << "replaced at every analysis";
    CorImgFree(other);
}

// ---- Stack sizes -----------------------------------------------------------

TEST(FrameDivisorList, TwelveFramesSplitIntoTwoThreeFourAndSix)
{
    std::vector<unsigned long> twelve = FrameDivisors(12);
    // The function promises no order, so the results are sorted before they are compared.
    std::sort(twelve.begin(), twelve.end());
    EXPECT_EQ(twelve, (std::vector<unsigned long> {2, 3, 4, 6}));
    // Counts of 0 and 1 and the primes have no divisor to offer. That holds for 2741 as well, the
    // largest prime in the table: it is found there but equals the count.
    for (unsigned long none : {0ul, 1ul, 2ul, 3ul, 7ul, 2741ul})
        EXPECT_TRUE(FrameDivisors(none).empty()) << none;
    // 4 = 2 * 2 has its prime factor twice, and the divisor must still come out once.
    EXPECT_EQ(FrameDivisors(4), (std::vector<unsigned long> {2}));
}

TEST(FrameDivisorList, EveryProperDivisorOnceForCountsUpTo3000)
{
    // Every prime factor of these counts is in the table of 400 primes.
    for (unsigned long count = 1; count <= 3000; ++count) {
        // The expected list comes from plain trial division, which shares nothing with the prime
        // table it checks.
        std::vector<unsigned long> expected;
        for (unsigned long d = 2; d < count; ++d)
            if (count % d == 0)
                expected.push_back(d);
        std::vector<unsigned long> got = FrameDivisors(count);
        std::sort(got.begin(), got.end());
        // Comparing whole sorted vectors also catches a divisor listed twice. A fatal assertion
        // stops at the first wrong count, so a general fault does not print thousands of failures.
        ASSERT_EQ(got, expected) << count;
    }
}

TEST(FrameDivisorList, APrimeBeyondTheTableIsFoundOnlyAsAQuotient)
{
    // 2749 is the 401st prime.
    std::vector<unsigned long> got = FrameDivisors(2 * 2749);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<unsigned long> {2, 2749}));
    EXPECT_TRUE(FrameDivisors(2749ul * 2753ul).empty());
    std::vector<unsigned long> big = FrameDivisors(720720);
    // 720720 = 2^4 * 3^2 * 5 * 7 * 11 * 13 has 5 * 3 * 2 * 2 * 2 * 2 = 240 divisors.
    EXPECT_EQ(big.size(), 238u); // 240 divisors without 1 and itself
}

// ---- Recording -------------------------------------------------------------

TEST(FramePropertyText, ConstantsAndSelectorsOfTheStatements)
{
    EXPECT_STREQ(FramePropertyConstant(kTagGain), "DOCPROP_GAIN");
    EXPECT_STREQ(FramePropertyConstant(kTagSiteLabel), "DOCPROP_SITELABEL");
    EXPECT_STREQ(FramePropertyConstant(kTagTimePoint), "DOCPROP_TIMEPOINT");
    // A tag without a constant gives null, so a caller has to test the result before using it as
    // text.
    EXPECT_EQ(FramePropertyConstant(-999), nullptr);
    EXPECT_STREQ(ScopeFrameSelector(kScopeCurrentFrame), "DOC_ACTIVEFRAME");
    EXPECT_STREQ(ScopeFrameSelector(kScopeAllFrames), "DOC_ENTIREIMAGE");
    EXPECT_STREQ(ScopeFrameSelector(kScopeFrameRange), "DOC_ACTIVEPORTION");
    // No selector exists for a Z stack. Its statements name the document and each frame by number
    // instead, as the recording cases below show.
    EXPECT_EQ(ScopeFrameSelector(kScopeZStack), nullptr);
    EXPECT_EQ(ScopeTextId(kScopeImageSet), IDS_SCOPE_IMAGE_SET);
    EXPECT_EQ(ScopeTextId(kScopeCurrentFrame), IDS_SCOPE_CURRENT_FRAME);
}

// The statement that writes the same 8 bytes back as a time point.
std::string timePointLiteral(uint64_t ticks)
{
    // The 8 bytes are reinterpreted and not converted: the double has the same bit pattern as the
    // ticks but quite another numeric value.
    double bits = 0;
    std::memcpy(&bits, &ticks, sizeof bits);
    char text[64];
    // Seventeen significant digits are enough for any finite IEEE double to read back to the same
    // bits. Six decimals, as in the other statements, would lose the time point.
    std::snprintf(text, sizeof text, "%.17g", bits);
    return text;
}

// One edit on a sequence of four frames (Z 0, 1, 2, 3: one stack; range
// frames 1-2, on) whose current frame is 0: what it records, the frames it
// names, and what a headless replay on a new four-frame image reads back.
struct RecordCase {
    const char* name;
    LONG tag;
    int scope;
    // The raw bytes of the tag, in the form ApplyFrameProperty takes them and in which they must
    // be stored.
    std::vector<unsigned char> value;
    std::vector<std::string> statements; // {doc} stands for the document id
    // The frames written in this process. The replay may reach others: OffsetRange writes frames 1
    // and 2 here, but 12 comes back from all four there.
    std::vector<int> frames;
    std::string readBack; // the replay's BASIC lines after the statements
    // What the read-back prints, without the "ret 0" lines the test puts before it.
    const char* out;
};

// Copies the object's memory, so T has to be a plain value. An array binds by reference and keeps
// its full size: two int16_t give 4 bytes, not the size of a pointer.
template<typename T> std::vector<unsigned char> bytes(const T& v)
{
    std::vector<unsigned char> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
std::vector<unsigned char> text(const char* t)
{
    // Includes the terminating null, in line with the stored form of a text tag.
    return std::vector<unsigned char>(t, t + std::strlen(t) + 1);
}

// Prints one entry for each of the four frames, the value or "-" where the call does not return 0.
// A tag on frame 0 alone therefore reads "0.25 - - - ".
constexpr const char* kReadDoubles = " For f = 0 To 3\r\n"
                                     "  v = -1\r\n"
                                     "  If VtDocGetPropDbl(-3, code, f, v) = 0 Then m = m & CStr(v) & \" \" "
                                     "Else m = m & \"- \"\r\n"
                                     " Next f\r\n"
                                     " Print m\r\n";
// The string is filled with 4096 spaces first to give the call a buffer to write into. The text
// ends at the first null character, so the spaces behind it are cut off.
constexpr const char* kReadTexts = " For f = 0 To 3\r\n"
                                   "  s = Space$(4096)\r\n"
                                   "  If VtDocGetPropStr(-3, code, f, s) = 0 Then m = m & \"[\" & Left$(s, InStr(s, "
                                   "Chr$(0)) - 1) & \"]\" "
                                   "Else m = m & \"- \"\r\n"
                                   " Next f\r\n"
                                   " Print m\r\n";

// For each case the edit is applied to a live image and its statements, flags, announcements and
// stored bytes are checked. The same statements are then run as a macro on a fresh image, which
// shows that the recorded text alone can reproduce the edit.
TEST_F(FrameScopes, EachEditRecordsItsStatementsAndReplaysToTheSameTags)
{
    const uint64_t ticks = 133800000001234567ull;
    const int16_t binning[2] = {2, 4};
    // Left, top, right and bottom, as the statements name them. The read-back loop runs through
    // the constants by number, which gives left, right, top, bottom: 10 300 20 200.
    const int32_t rect[4] = {10, 20, 300, 200};
    // Current frame, all frames and frame range are recorded as one statement with a selector; a Z
    // stack gives one for each frame, with the document id. A value of several parts multiplies
    // this: binning has two statements, and a rectangle on a stack of four frames has 4 * 4 = 16.
    // Quotes inside a text are doubled, as BASIC needs them.
    const RecordCase cases[] = {
        {"GainAllFrames", kTagGain, kScopeAllFrames, bytes(2.5),
            {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, DOC_ENTIREIMAGE, 2.500000)"}, {0, 1, 2, 3},
            " code = DOCPROP_GAIN\r\n", "2.5 2.5 2.5 2.5 \n"},
        {"GainOfTwo", kTagGain, kScopeAllFrames, bytes(2.0),
            {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, DOC_ENTIREIMAGE, 2.000000)"}, {0, 1, 2, 3},
            " code = DOCPROP_GAIN\r\n", "2 2 2 2 \n"},
        {"ExposureCurrentFrame", kTagExposure, kScopeCurrentFrame, bytes(0.25),
            {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_EXPOSURE, DOC_ACTIVEFRAME, 0.250000)"}, {0},
            " code = DOCPROP_EXPOSURE\r\n", "0.25 - - - \n"},
        // The replay's image has its whole range: every frame.
        {"OffsetRange", kTagOffset, kScopeFrameRange, bytes(12.0),
            {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_OFFSET, DOC_ACTIVEPORTION, 12.000000)"}, {1, 2},
            " code = DOCPROP_OFFSET\r\n", "12 12 12 12 \n"},
        {"RefractiveIndexStack", kTagRefractiveIndex, kScopeZStack, bytes(1.515),
            {"VtDocSetPropDbl({doc}, DOCPROP_REFINDEX, 0, 1.515000)",
                "VtDocSetPropDbl({doc}, DOCPROP_REFINDEX, 1, 1.515000)",
                "VtDocSetPropDbl({doc}, DOCPROP_REFINDEX, 2, 1.515000)",
                "VtDocSetPropDbl({doc}, DOCPROP_REFINDEX, 3, 1.515000)"},
            {0, 1, 2, 3}, " code = DOCPROP_REFINDEX\r\n", "1.515 1.515 1.515 1.515 \n"},
        {"ChannelNameWithQuotes", kTagChannelName, kScopeAllFrames, text("GFP \"green\""),
            {"VtDocSetPropStr(DOCSEL_ACTIVE, DOCPROP_CHANNELNAME, DOC_ENTIREIMAGE, \"GFP \"\"green\"\"\")"},
            {0, 1, 2, 3}, " code = DOCPROP_CHANNELNAME\r\n",
            "[GFP \"green\"][GFP \"green\"][GFP \"green\"][GFP \"green\"]\n"},
        {"SiteLabelFrame", kTagSiteLabel, kScopeCurrentFrame, text("B12"),
            {"VtDocSetPropStr(DOCSEL_ACTIVE, DOCPROP_SITELABEL, DOC_ACTIVEFRAME, \"B12\")"}, {0},
            " code = DOCPROP_SITELABEL\r\n", "[B12]- - - \n"},
        {"EmptyDriverName", kTagCaptureDriver, kScopeAllFrames, text(""),
            {"VtDocSetPropStr(DOCSEL_ACTIVE, DOCPROP_CAPTDRIVERNAME, DOC_ENTIREIMAGE, \"\")"}, {0, 1, 2, 3},
            " code = DOCPROP_CAPTDRIVERNAME\r\n", "[][][][]\n"},
        {"TimePointFrame", kTagTimePoint, kScopeCurrentFrame, bytes(ticks),
            {"VtDocSetPropDate(DOCSEL_ACTIVE, DOCPROP_TIMEPOINT, DOC_ACTIVEFRAME, " + timePointLiteral(ticks) + ")"},
            {0},
            " If VtDocGetPropDbl(-3, DOCPROP_TIMEPOINT, 0, v) = 0 And v = " + timePointLiteral(ticks)
                + " Then Print \"same\" Else Print \"changed\"\r\n",
            "same\n"},
        {"BinningAllFrames", kTagBinning, kScopeAllFrames, bytes(binning),
            {"VtDocSetPropLong(DOCSEL_ACTIVE, DOCPROP_BIN_X, DOC_ENTIREIMAGE, 2)",
                "VtDocSetPropLong(DOCSEL_ACTIVE, DOCPROP_BIN_Y, DOC_ENTIREIMAGE, 4)"},
            {0, 1, 2, 3},
            " ret = VtDocGetPropLong(-3, DOCPROP_BIN_X, 0, l)\r\n m = CStr(l)\r\n"
            " ret = VtDocGetPropLong(-3, DOCPROP_BIN_Y, 0, l)\r\n Print m & \" \" & CStr(l)\r\n",
            "2 4\n"},
        {"CaptureRectangleStack", kTagCaptureRect, kScopeZStack, bytes(rect),
            {"VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_L, 0, 10)", "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_T, 0, 20)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_R, 0, 300)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_B, 0, 200)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_L, 1, 10)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_T, 1, 20)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_R, 1, 300)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_B, 1, 200)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_L, 2, 10)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_T, 2, 20)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_R, 2, 300)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_B, 2, 200)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_L, 3, 10)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_T, 3, 20)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_R, 3, 300)",
                "VtDocSetPropLong({doc}, DOCPROP_CAPTRECT_B, 3, 200)"},
            {0, 1, 2, 3},
            " For code = DOCPROP_CAPTRECT_L To DOCPROP_CAPTRECT_B\r\n"
            "  ret = VtDocGetPropLong(-3, code, 0, l)\r\n  m = m & CStr(l) & \" \"\r\n Next code\r\n Print m\r\n",
            "10 300 20 200 \n"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetDocumentIdCounter(0);
        HWND view = openSequence(4);
        const int image = imageOf(view);
        setZ(image, {0, 1, 2, 3});
        // Starts at frame 1, covers two frames and is on. It differs from the whole sequence, so a
        // range edit cannot be mistaken for one of all frames.
        COR_FRAME_RANGE range {1, 2, 1};
        CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
        // Clears the modified flag, so that finding it set afterwards is the work of the edit and
        // not of the tags written above.
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        // Opening the image and preparing it may leave statements and announcements behind. They
        // are dropped here, so the counts below belong to the edit alone.
        ResetStatementBuffer();
        g_heard.clear();
        g_refreshed.clear();

        const std::string doc = std::to_string(docIdOf(view));
        std::vector<std::string> expected;
        // Taken by value, because the placeholder is replaced in the copy while the case table
        // stays constant.
        for (std::string s : c.statements) {
            if (const size_t at = s.find("{doc}"); at != std::string::npos)
                s.replace(at, 5, doc);
            expected.push_back(s);
        }

        // Builds the targets from the active window, writes the tag, records and announces. The
        // result is the number of frames written, not of statements: RefractiveIndexStack has four
        // of both, while BinningAllFrames writes four frames with two statements.
        const int written = ApplyFrameProperty(c.tag, c.scope, -1, c.value.data(), static_cast<LONG>(c.value.size()));
        EXPECT_EQ(written, static_cast<int>(c.frames.size()));
        EXPECT_EQ(statements(), expected);
        LONG modified = 0;
        CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
        EXPECT_NE(modified, 0);
        // Fatal, because g_heard[0] is read next.
        ASSERT_EQ(g_heard.size(), 1u) << "told once per document";
        EXPECT_EQ(g_heard[0].wParam, static_cast<WPARAM>(c.tag));
        EXPECT_EQ(g_heard[0].lParam, reinterpret_cast<LPARAM>(view));
        EXPECT_EQ(g_refreshed, (std::vector<HWND> {view}));
        for (int f = 0; f < 4; ++f) {
            LONG size = 0;
            const bool listed = std::find(c.frames.begin(), c.frames.end(), f) != c.frames.end();
            // A frame has the tag when the query succeeds and the size is not 0. The empty driver
            // name passes this test, since its null character makes it 1 byte long.
            const bool has = CorImgGetFrameDataSize(image, c.tag, f, &size) >= 0 && size > 0;
            EXPECT_EQ(has, listed) << "frame " << f;
            if (!listed)
                continue;
            std::vector<unsigned char> stored(static_cast<size_t>(size));
            CorImgGetFrameData(image, c.tag, f, stored.data());
            EXPECT_EQ(stored, c.value) << "frame " << f;
        }

        // The new image has the same size and four frames but no Z tags or range of its own, so
        // what the replay reads back comes from the statements.
        std::string macro = "Sub Replay()\r\n"
                            " Dim doc As Long, f As Long, ret As Long, code As Long, l As Long, v As Double\r\n"
                            " Dim m As String, s As String\r\n"
                            " doc = VtWsCreateEx(8, 6, 72, IMC_GRAY, 4)\r\n";
        // Statements naming the document by its id go to the replay's
        // own image, whose id this process does not know.
        for (std::string s : expected) {
            // The opening parenthesis ties the match to the first argument. The id can be a small
            // number such as 1, which would otherwise also match a frame number or a value; at + 1
            // keeps the parenthesis itself.
            if (const size_t at = s.find("(" + doc + ", "); at != std::string::npos)
                s.replace(at + 1, doc.size(), "doc");
            // Each statement's return value is printed, so a refused call shows at its place in
            // the output and not just as a missing tag.
            macro += " ret = " + s + "\r\n Show \"ret\", ret\r\n";
        }
        macro += c.readBack;
        const bool texts = FramePropertyKindOf(c.tag) == FramePropertyKind::Text;
        const bool doubles = FramePropertyKindOf(c.tag) == FramePropertyKind::Double;
        if (doubles)
            macro += kReadDoubles;
        if (texts)
            macro += kReadTexts;
        macro += "End Sub\r\n";
        std::string out;
        // One line for each statement, before the read-back: BinningAllFrames expects "ret 0"
        // twice and then "2 4".
        for (size_t i = 0; i < expected.size(); ++i)
            out += "ret 0\n";
        out += c.out;
        // The name has to be that of the Sub built above.
        const batch_run::Outcome o = batch_run::runMacro("Replay", macro);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, out) << macro << o.err;
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

TEST_F(FrameScopes, WithoutTheRecordFlagTheEditIsAnnouncedButNotRecorded)
{
    HWND view = openSequence(3);
    const int image = imageOf(view);
    TargetFrameList list;
    ASSERT_EQ(BuildTargetFrames(kScopeAllFrames, -1, &list), 3);
    const double z = 4;
    // Writing and recording are separate steps here, unlike ApplyFrameProperty, so that the record
    // argument can be false.
    WriteFrameProperty(kTagStageZ, &z, sizeof z, list);
    RecordFrameProperty(kTagStageZ, kScopeAllFrames, &z, list, false);
    EXPECT_TRUE(statements().empty());
    // One announcement for three written frames.
    EXPECT_EQ(g_heard.size(), 1u);
    LONG modified = 0;
    CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_NE(modified, 0);

    // An empty list does nothing at all.
    g_heard.clear();
    g_refreshed.clear();
    // Both forms of statement are tried with an empty list. The one with a selector would not need
    // any frame to be written down, so it is the one that could be recorded by mistake.
    RecordFrameProperty(kTagGain, kScopeZStack, &z, {}, true);
    RecordFrameProperty(kTagGain, kScopeAllFrames, &z, {}, true);
    EXPECT_TRUE(statements().empty());
    EXPECT_TRUE(g_heard.empty());
    EXPECT_TRUE(g_refreshed.empty());
    // A set-wide scope lists no frame: nothing is written.
    EXPECT_EQ(ApplyFrameProperty(kTagGain, kScopeImageSet, -1, &z, sizeof z), 0);
    // With no target there is nothing to announce either, although the edit was asked for.
    EXPECT_TRUE(g_heard.empty());
}

// Two documents share one list. Announcing goes by document and not by entry, so three targets
// lead to two announcements and two refreshes, in the order in which the documents first appear.
TEST_F(FrameScopes, PerFrameStatementsAnnounceEachDocumentOnce)
{
    HWND first = openSequence(2);
    HWND second = openSequence(2);
    const double gain = 3;
    // The list is built by hand, as no scope of a single active image gives targets in two
    // documents. The first document comes twice, which is what tests the grouping.
    TargetFrameList list {{docIdOf(first), first, imageOf(first), 0}, {docIdOf(first), first, imageOf(first), 1},
        {docIdOf(second), second, imageOf(second), 1}};
    RecordFrameProperty(kTagGain, kScopeChannel, &gain, list, true);
    const std::string a = std::to_string(docIdOf(first)), b = std::to_string(docIdOf(second));
    EXPECT_EQ(statements(),
        (std::vector<std::string> {"VtDocSetPropDbl(" + a + ", DOCPROP_GAIN, 0, 3.000000)",
            "VtDocSetPropDbl(" + a + ", DOCPROP_GAIN, 1, 3.000000)",
            "VtDocSetPropDbl(" + b + ", DOCPROP_GAIN, 1, 3.000000)"}));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].lParam, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(g_heard[1].lParam, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(g_refreshed, (std::vector<HWND> {first, second}));
}

TEST(FramePropertyText, ATimePointLiteralReadsBackToTheSameBytes)
{
    // The values differ widely in their bit patterns, so the doubles they turn into have very
    // different sizes. The literal must bring back the exact bits for each of them.
    for (uint64_t ticks : {133800000001234567ull, 116444736000000000ull, 1ull << 56, 0x01DC0000FFFFFFFFull}) {
        const std::string literal = timePointLiteral(ticks);
        // Making the text needs no open window: the target has a null view, and the selector for
        // the current frame takes the place of a frame number.
        TargetFrameList list {{1, nullptr, 0, 0}};
        const std::vector<std::string> s = FramePropertyStatements(kTagTimePoint, kScopeCurrentFrame, &ticks, list);
        ASSERT_EQ(s.size(), 1u);
        // The literal is the last argument, so it starts two characters after the last comma.
        // strtod stops by itself at the closing parenthesis.
        const size_t comma = s[0].rfind(", ");
        const double back = std::strtod(s[0].c_str() + comma + 2, nullptr);
        uint64_t bits = 0;
        std::memcpy(&bits, &back, sizeof bits);
        EXPECT_EQ(bits, ticks) << s[0];
    }
}

} // namespace
} // namespace frame_scope_tests

namespace frame_scope_tests {
namespace {

// ---- The statements' constants from BASIC macros run headless --------------

struct MacroCase {
    // Also used as the name of the Sub, so it must be a valid BASIC identifier.
    const char* name;
    const char* lines; // after Three(): three frames, the current one 0
    // 0 when the macro ran to its end, even if a call in it returned an error code; 3 when a wrong
    // call stopped it.
    int status;
    const char* out;
    const char* err; // a part of the error output, or ""
};

// Put before each macro. Doubles prints one entry for each of the three frames, with "-" for a
// frame without the tag, and Three creates the image that DOCSEL_ACTIVE then refers to.
constexpr const char* kThree = "Function Doubles(code As Long) As String\r\n"
                               " Dim f As Long, v As Double, m As String\r\n"
                               " For f = 0 To 2\r\n"
                               "  If VtDocGetPropDbl(DOCSEL_ACTIVE, code, f, v) = 0 Then m = m & CStr(v) & \" \" "
                               "Else m = m & \"- \"\r\n"
                               " Next f\r\n"
                               " Doubles = m\r\n"
                               "End Function\r\n"
                               "Sub Three()\r\n"
                               " Dim doc As Long\r\n"
                               " doc = VtWsCreateEx(8, 8, 72, IMC_GRAY, 3)\r\n"
                               "End Sub\r\n";

// The constants are used here as a macro author would write them, without a recorder, so a
// constant that stands for the wrong tag or frame shows up independently of the recorded text.
TEST(FramePropertyMacroCommands, TheRecordedConstantsReachTheirTagsAndFrames)
{
    // Two kinds of failure are kept apart. A call that can be made but not carried out returns a
    // code and the macro goes on: -7 for frame 3 of an image with frames 0 to 2, -6 without an
    // image, -10 for a label the frame does not have. Too few arguments or a text in place of a
    // number ends the macro with status 3 and no output.
    const MacroCase cases[] = {
        {"GainEveryFrame",
            " Three\r\n Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, DOC_ENTIREIMAGE, 2.5)\r\n"
            " Print Doubles(DOCPROP_GAIN)\r\n",
            0, "set 0\n2.5 2.5 2.5 \n", ""},
        {"ExposureActiveFrame",
            " Three\r\n Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_EXPOSURE, DOC_ACTIVEFRAME, 0.5)\r\n"
            " Print Doubles(DOCPROP_EXPOSURE)\r\n",
            0, "set 0\n0.5 - - \n", ""},
        {"OffsetActivePortion",
            " Three\r\n Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_OFFSET, DOC_ACTIVEPORTION, 4)\r\n"
            " Print Doubles(DOCPROP_OFFSET)\r\n",
            0, "set 0\n4 4 4 \n", ""},
        {"WavelengthsOfOneFrame",
            " Three\r\n Show \"em\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_EMWAVELENGTH, 1, 520)\r\n"
            " Show \"ex\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_EXWAVELENGTH, 2, 488)\r\n"
            " Print Doubles(DOCPROP_EMWAVELENGTH) & Doubles(DOCPROP_EXWAVELENGTH)\r\n",
            0, "em 0\nex 0\n- 520 - - - 488 \n", ""},
        {"LensAndGamma",
            " Three\r\n Show \"na\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_NUMAPERTURE, DOC_ENTIREIMAGE, 1.4)\r\n"
            " Show \"ri\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_REFINDEX, 0, 1.515)\r\n"
            " Show \"mag\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_MAGNIFICATION, 0, 63)\r\n"
            " Show \"gamma\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAMMA, 0, 0.45)\r\n"
            " Print Doubles(DOCPROP_NUMAPERTURE) & Doubles(DOCPROP_REFINDEX) & Doubles(DOCPROP_MAGNIFICATION)"
            " & Doubles(DOCPROP_GAMMA)\r\n",
            0, "na 0\nri 0\nmag 0\ngamma 0\n1.4 1.4 1.4 1.515 - - 63 - - 0.45 - - \n", ""},
        {"BinningBothAxes",
            " Dim l As Long\r\n Three\r\n Show \"y\", VtDocSetPropLong(DOCSEL_ACTIVE, DOCPROP_BIN_Y, DOC_ENTIREIMAGE, "
            "3)\r\n"
            " Show \"getx\", VtDocGetPropLong(DOCSEL_ACTIVE, DOCPROP_BIN_X, 0, l)\r\n Show \"x\", l\r\n"
            " Show \"gety\", VtDocGetPropLong(DOCSEL_ACTIVE, DOCPROP_BIN_Y, 0, l)\r\n Show \"y\", l\r\n",
            // Binning X stays at its default of 1.
            0, "y 0\ngetx 0\nx 1\ngety 0\ny 3\n", ""},
        {"SiteLabelText",
            " Dim s As String\r\n Three\r\n"
            " Show \"set\", VtDocSetPropStr(DOCSEL_ACTIVE, DOCPROP_SITELABEL, DOC_ACTIVEFRAME, \"C3\")\r\n"
            " s = Space$(64)\r\n Show \"get\", VtDocGetPropStr(DOCSEL_ACTIVE, DOCPROP_SITELABEL, 0, s)\r\n"
            " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
            " Show \"other\", VtDocGetPropStr(DOCSEL_ACTIVE, DOCPROP_SITELABEL, 1, s)\r\n",
            0, "set 0\nget 0\n[C3]\nother -10\n", ""},
        {"NoImage", " Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, DOC_ENTIREIMAGE, 2.5)\r\n", 0,
            "set -6\n", "no image"},
        {"FrameBeyondTheLast",
            " Three\r\n Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, 3, 2.5)\r\n"
            " Print Doubles(DOCPROP_GAIN)\r\n",
            0, "set -7\n- - - \n", ""},
        {"SelectorBelowEveryFrame",
            " Three\r\n Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, DOC_ENTIREIMAGE - 1, 2.5)\r\n", 0,
            "set -7\n", ""},
        {"TooFew", " Three\r\n Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, 2.5)\r\n", 3, "",
            "VtDocSetPropDbl"},
        {"TextForANumber",
            " Three\r\n Show \"set\", VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, DOC_ENTIREIMAGE, \"high\")\r\n", 3,
            "", "Type mismatch"},
        {"TextForAFrame",
            " Three\r\n Show \"set\", VtDocSetPropStr(DOCSEL_ACTIVE, DOCPROP_SITELABEL, \"all\", \"C3\")\r\n", 3, "",
            "Type mismatch"},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string macro = kThree;
        macro.append("Sub ").append(c.name).append("()\r\n").append(c.lines).append("End Sub\r\n");
        const batch_run::Outcome o = batch_run::runMacro(c.name, macro);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        // An empty `err` is found in any text, so those cases accept whatever the error output
        // holds.
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

} // namespace
} // namespace frame_scope_tests

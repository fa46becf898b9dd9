// The sequence selection dialog over real multi-page TIFF files opened in
// the program: its limits, the range it loads, "do not ask again", and the
// cases in which no question is needed.
#include "info_fixture.h"

#include <cctype>
#include <cstring>

namespace sequence_test {

using namespace infotest;

constexpr int kFirst = 720, kCount = 721, kInterval = 726, kWhole = 722, kRange = 723, kPath = 724, kTotal = 725,
              kDoNotAsk = 1066;
constexpr const char* kPrompt = "PrfSequencePrompt";

struct Limits {
    double min, max, value;
};
Limits limitsOf(HWND dialog, int id)
{
    return {editNumber(dialog, id, KSM_GETMIN), editNumber(dialog, id, KSM_GETMAX), editNumber(dialog, id)};
}

class SequenceSelectDialog : public FileLibraryInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FileLibraryInProgram::SetUp());
        setSetting(kPrompt, 1);
    }
    void TearDown() override
    {
        setSetting(kPrompt, 1);
        FileLibraryInProgram::TearDown();
    }

    std::string sequence(int pages, const std::string& name = "")
    {
        TiffContents contents;
        contents.width = 4;
        contents.height = 3;
        contents.pages = pages;
        return file(name.empty() ? "seq" + std::to_string(pages) + ".tif" : name, contents);
    }

    static size_t dialogsShown() { return vtsys::harness::shownDialogs().size(); }
};

// The limits of the three fields by the number of frames, read from the
// dialog the reader path shows (a real file for 1 and 100 frames; 65,536
// frames through SelectSequenceFrames, as an own-format reader asks).
TEST_F(SequenceSelectDialog, FieldLimitsFollowTheNumberOfFrames)
{
    struct Case {
        int frames;
        Limits first, count, interval;
    };
    const Case cases[] = {
        {2, {0, 1, 0}, {1, 2, 2}, {1, 1, 1}},
        {100, {0, 99, 0}, {1, 100, 100}, {1, 50, 1}},
        {65536, {0, 65535, 0}, {1, 65536, 65536}, {1, 32768, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<Limits> seen;
        bool wholeChecked = false, editsEnabled = true;
        std::string total;
        answer({[&](HWND d) {
            seen = {limitsOf(d, kFirst), limitsOf(d, kCount), limitsOf(d, kInterval)};
            wholeChecked = IsDlgButtonChecked(d, kWhole) == BST_CHECKED && IsDlgButtonChecked(d, kRange) != BST_CHECKED;
            editsEnabled = enabled(d, kFirst) || enabled(d, kCount) || enabled(d, kInterval);
            total = itemText(d, kTotal);
            clickButton(d, IDOK);
        }});
        LoadRequest request {};
        InitLoadRequest(frame, &request);
        std::strcpy(request.Path, (dir + "/many.tif").c_str());
        ASSERT_EQ(SelectSequenceFrames(&request, -1, c.frames), 1);
        ASSERT_EQ(seen.size(), 3u);
        const Limits* want[] = {&c.first, &c.count, &c.interval};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[size_t(i)].min, want[i]->min);
            EXPECT_EQ(seen[size_t(i)].max, want[i]->max);
            EXPECT_EQ(seen[size_t(i)].value, want[i]->value);
        }
        EXPECT_TRUE(wholeChecked);
        EXPECT_FALSE(editsEnabled);
        EXPECT_NE(total.find(std::to_string(c.frames)), std::string::npos) << total;
        const LoadSelection& s = *StdFileLoadSelection();
        EXPECT_EQ(s.FirstFrame, 0);
        EXPECT_EQ(s.RangeLength, c.frames);
        EXPECT_EQ(s.FramesToRead, c.frames);
    }

    // The 100-frame file opened in the program asks with the same limits;
    // a file of one image asks nothing.
    const std::string hundred = sequence(100);
    std::vector<Limits> seen;
    std::string path;
    answer({[&](HWND d) {
        seen = {limitsOf(d, kFirst), limitsOf(d, kCount), limitsOf(d, kInterval)};
        path = itemText(d, kPath);
        clickButton(d, IDOK);
    }});
    const CORIMG all = load(hundred);
    ASSERT_GE(all, 0);
    EXPECT_EQ(frameCount(all), 100);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].max, 99);
    EXPECT_EQ(seen[1].max, 100);
    EXPECT_EQ(seen[2].max, 50);
    // The path shortened to fit, in lower case.
    EXPECT_NE(path.find("seq100.tif"), std::string::npos) << path;
    for (char ch : path)
        EXPECT_FALSE(std::isupper(static_cast<unsigned char>(ch))) << path;

    const size_t before = dialogsShown();
    const CORIMG one = load(sequence(1));
    ASSERT_GE(one, 0);
    EXPECT_EQ(frameCount(one), 1);
    EXPECT_EQ(dialogsShown(), before);
}

// A range typed into the dialog is what loads: first 10, 20 frames, every
// second one.  The first frame limits the number of frames to the rest of
// the file; the whole-sequence button puts the fields back.
TEST_F(SequenceSelectDialog, TypedRangeLoadsThoseFrames)
{
    const std::string path = sequence(100);
    double countMaxAfterFirst = 0;
    Limits reset {};
    answer({[&](HWND d) {
        clickButton(d, kRange);
        EXPECT_TRUE(enabled(d, kFirst));
        typeNumber(d, kFirst, 30);
        countMaxAfterFirst = editNumber(d, kCount, KSM_GETMAX);
        clickButton(d, kWhole);
        EXPECT_FALSE(enabled(d, kFirst));
        reset = {editNumber(d, kFirst), editNumber(d, kCount), editNumber(d, kInterval)};
        clickButton(d, kRange);
        typeNumber(d, kFirst, 10);
        typeNumber(d, kCount, 20);
        typeNumber(d, kInterval, 2);
        clickButton(d, IDOK);
    }});
    const CORIMG image = load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(countMaxAfterFirst, 70);
    EXPECT_EQ(reset.min, 0);   // first
    EXPECT_EQ(reset.max, 100); // count
    EXPECT_EQ(reset.value, 1); // interval
    ASSERT_EQ(frameCount(image), 10);
    for (LONG f = 0; f < 10; ++f)
        EXPECT_EQ(pageOfFrame(image, f), 10 + 2 * f) << f;
    EXPECT_EQ(setting(kPrompt, -1), 1);

    // Nobody at the screen: the dialog's default, OK, loads what it
    // offered, the whole sequence.
    vtsys::harness::setDialogResponder(nullptr);
    const size_t before = dialogsShown();
    const CORIMG whole = load(path);
    ASSERT_GE(whole, 0);
    EXPECT_EQ(dialogsShown(), before + 1);
    EXPECT_EQ(frameCount(whole), 100);
    EXPECT_EQ(pageOfFrame(whole, 99), 99);
}

// "Do not ask": the range chosen now loads and the setting becomes 0, so
// that the next sequence loads whole without a dialog.  Cancel loads
// nothing.
TEST_F(SequenceSelectDialog, DoNotAskStoresZeroAndCancelLoadsNothing)
{
    const std::string path = sequence(100);
    answer({[&](HWND d) {
        clickButton(d, kRange);
        typeNumber(d, kFirst, 90);
        clickButton(d, kDoNotAsk);
        clickButton(d, IDOK);
    }});
    const CORIMG first = load(path);
    ASSERT_GE(first, 0);
    EXPECT_EQ(frameCount(first), 10);
    EXPECT_EQ(pageOfFrame(first, 0), 90);
    EXPECT_EQ(setting(kPrompt, -1), 0);

    const size_t before = dialogsShown();
    const CORIMG second = load(path);
    ASSERT_GE(second, 0);
    EXPECT_EQ(frameCount(second), 100);
    EXPECT_EQ(dialogsShown(), before);

    setSetting(kPrompt, 1);
    answer({[](HWND d) { clickButton(d, IDCANCEL); }});
    EXPECT_EQ(load(path), STDFILE_FAILED);
    EXPECT_EQ(dialogsShown(), before + 1);
    EXPECT_EQ(setting(kPrompt, -1), 1);
}

// No question: a reload takes every frame, and a range given by the caller
// is taken as it stands or refused when it ends beyond the file.
TEST_F(SequenceSelectDialog, ReloadsAndGivenRangesDoNotAsk)
{
    const std::string ten = sequence(10);
    answer({[](HWND d) { clickButton(d, IDOK); }});
    const CORIMG image = load(ten);
    ASSERT_GE(image, 0);
    ASSERT_EQ(frameCount(image), 10);
    const size_t before = dialogsShown();
    EXPECT_EQ(StdFileLoadInVri(frame, ten.c_str(), 0, image, nullptr), image);
    EXPECT_EQ(frameCount(image), 10);
    LoadRequest request {};
    InitLoadRequest(frame, &request);
    std::strcpy(request.Path, ten.c_str());
    EXPECT_EQ(SelectSequenceFrames(&request, image, 10), 1);
    EXPECT_EQ(StdFileLoadSelection()->FirstFrame, 0);
    EXPECT_EQ(StdFileLoadSelection()->RangeLength, 10);

    struct Case {
        LONG first, count;
        LONG answer, wantFirst, wantLength;
    };
    const Case cases[] = {
        {5, 10, 0, 0, 0},  // frames 5-14 of 12
        {2, 10, 1, 2, 10}, // ends on the last frame
        {11, 1, 1, 11, 1}, // the last frame alone
        {0, -2, 1, 0, 12}, // to the last frame
        {12, 1, 0, 0, 0},  // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.count));
        request.FirstFrame = c.first;
        request.FrameCount = c.count;
        ASSERT_EQ(SelectSequenceFrames(&request, -1, 12), c.answer);
        if (c.answer) {
            EXPECT_EQ(StdFileLoadSelection()->FirstFrame, c.wantFirst);
            EXPECT_EQ(StdFileLoadSelection()->RangeLength, c.wantLength);
        }
    }
    EXPECT_EQ(dialogsShown(), before);

    // The same refusal through a real 12-page file.
    const std::string twelve = sequence(12);
    const LONG refused = SequenceFileLoadEx(frame, -1, twelve.c_str(), "tif", 5, 10, 1, 0, nullptr);
    EXPECT_LT(refused, 0);
    const LONG taken = SequenceFileLoadEx(frame, -1, twelve.c_str(), "tif", 2, 10, 1, 0, nullptr);
    ASSERT_GE(taken, 0);
    images.push_back(taken);
    EXPECT_EQ(frameCount(taken), 10);
    EXPECT_EQ(pageOfFrame(taken, 0), 2);
    EXPECT_EQ(dialogsShown(), before);
}

} // namespace sequence_test

// The collection cycle over two images and a fake source whose number of
// rows each step chooses: which collections add a block, replace the last
// one or give way to an earlier one, the blank row after a block, the ring
// of kept blocks, and event 2039 after every collection that ran.
#include "collector_fixture.h"

namespace collectortest {
namespace {

// One step: 'A' an automatic collection (DataCollectUpdate), 'F' collect
// now (VtDcUpdate DC_FETCH); from image 0 or 1; the source delivering
// `rows` rows (value (r, 0) = 1000 + 10 r).  'P' paints the image with the
// level `rows` instead.
struct Step {
    char kind;
    int image;
    int rows;
};

struct Case {
    const char* name;
    std::vector<std::pair<int, LONG>> settings; // VtDcSet code, value
    std::vector<Step> steps;
    LONG blocks;
    LONG rows;
    int events;
    LONG firstRowOfNewest;
};

std::vector<Step> repeated(std::vector<Step> head, int from, int to, std::vector<Step> tail)
{
    for (int n = from; n <= to; ++n)
        head.push_back({'F', 0, n});
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class Cycle : public CollectorInProgram {
protected:
    static void paint(CORIMG image, uint8_t level)
    {
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < 6; ++y)
            std::memset(CorImgGetRowPtr(area, y), level, 8);
        CorImgCloseArea(area);
    }
    // The fake source's one measurement "A", selected: each collection of
    // it gives as many rows as `rows` holds at that time.
    void selectAlpha(const int& rows)
    {
        FakeSource::the().shape = [&rows](int32_t) {
            Shape s;
            s.rows = static_cast<uint16_t>(rows);
            return s;
        };
        registerFake({descriptor(1, "A", "Alpha")});
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    }
};

TEST_F(Cycle, BlocksAddedReplacedDroppedAndKept)
{
    const Case cases[] = {
        // collectAnyImage 0 (DC_AUTOMODE without 8): an automatic collection
        // from another image than the last block's adds nothing and says
        // nothing; the first one into an empty table is always accepted.
        {"AnotherImageAddsNothing", {{10, 1}, {11, 4}}, {{'A', 1, 2}, {'A', 0, 2}, {'A', 1, 3}}, 2, 5, 2, 2},
        {"CollectNowFromAnotherImageCollects", {{10, 1}, {11, 4}}, {{'A', 1, 2}, {'F', 0, 2}}, 2, 4, 2, 2},
        {"AnyImageCollectsFromEveryImage", {{10, 1}, {11, 12}}, {{'A', 1, 2}, {'A', 0, 2}}, 2, 4, 2, 2},
        // Conditional update with collectImage: the newer block from the same
        // image replaces the last one.
        {"SameImageKeepsTheNewerBlock", {{10, 2}, {11, 1}}, {{'F', 0, 2}, {'F', 0, 3}}, 1, 3, 2, 0},
        {"OtherImageAddsABlock", {{10, 2}, {11, 1 | 8}}, {{'F', 0, 2}, {'F', 1, 3}}, 2, 5, 2, 2},
        // With collectBitmap the image's pixels count too: the same image
        // painted anew is another image.
        {"SameUnchangedPixelsKeepTheNewerBlock", {{10, 2}, {11, 1 | 2}}, {{'F', 0, 2}, {'F', 0, 3}}, 1, 3, 2, 0},
        {"SameImageChangedPixelsAddsABlock", {{10, 2}, {11, 1 | 2}}, {{'F', 0, 2}, {'P', 0, 99}, {'F', 0, 3}}, 2, 5, 2,
            2},
        {"WithoutBitmapChangedPixelsReplace", {{10, 2}, {11, 1}}, {{'F', 0, 2}, {'P', 0, 98}, {'F', 0, 3}}, 1, 3, 2, 0},
        // Conditional update with collectPrior: the same data again give way
        // to the older block; other data do not.
        {"SameDataKeepTheOlderBlock", {{10, 2}, {11, 4 | 8}}, {{'F', 0, 2}, {'F', 0, 2}}, 1, 2, 2, 0},
        {"OtherDataAddABlock", {{10, 2}, {11, 4 | 8}}, {{'F', 0, 2}, {'F', 0, 3}}, 2, 5, 2, 2},
        // The 29 blocks before the new one are compared, the 30th is not.
        {"The29thBlockBackIsCompared", {{10, 2}, {11, 4 | 8}}, repeated({{'F', 0, 1}}, 2, 29, {{'F', 0, 1}}), 29,
            1 + (2 + 29) * 28 / 2, 30, 1 + (2 + 29) * 28 / 2 - 29},
        {"The30thBlockBackIsNot", {{10, 2}, {11, 4 | 8}}, repeated({{'F', 0, 1}}, 2, 30, {{'F', 0, 1}}), 31,
            1 + (2 + 30) * 29 / 2 + 1, 31, 1 + (2 + 30) * 29 / 2},
        // Without automatic collection the conditions do nothing.
        {"AutoOffAppendsEveryBlock", {{10, 2}, {10, 0}, {11, 1 | 4}}, {{'F', 0, 2}, {'F', 0, 2}}, 2, 4, 2, 2},
        // A blank row after every block that added rows, none after one that
        // added none.
        {"BlankRowAfterABlock", {{12, 1}}, {{'F', 0, 2}}, 1, 3, 1, 0},
        {"NoBlankRowAfterAnEmptyCollection", {{12, 1}}, {{'F', 0, 2}, {'F', 0, 0}, {'F', 0, 2}}, 2, 6, 3, 3},
        // The ring of kept blocks: the fifth collection leaves the third to
        // the fifth, renumbered from the first row.
        {"RetainLastThree", {{19, 1}, {20, 3}}, {{'F', 0, 1}, {'F', 0, 2}, {'F', 0, 3}, {'F', 0, 4}, {'F', 0, 5}}, 3,
            12, 5, 7},
        {"RetainOffKeepsAll", {{19, 0}, {20, 3}}, {{'F', 0, 1}, {'F', 0, 2}, {'F', 0, 3}, {'F', 0, 4}, {'F', 0, 5}}, 5,
            15, 5, 10},
        // Automatic collection off: DataCollectUpdate collects nothing.
        {"UpdateWithAutomaticCollectionOff", {{10, 0}}, {{'A', 0, 2}, {'A', 0, 2}}, 0, 0, 0, 0},
    };
    const CORIMG images[2] = {openImage(8, 6, 10), openImage(8, 6, 20)};
    int rows = 0;
    ASSERT_NO_FATAL_FAILURE(selectAlpha(rows));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the defaults of the options page.
        for (const auto& [code, value] :
            std::vector<std::pair<int, LONG>> {{10, 0}, {11, 4 | 8}, {12, 0}, {19, 0}, {20, 50}})
            ASSERT_EQ(VtDcSet(code, value), 0);
        for (const auto& [code, value] : c.settings)
            ASSERT_EQ(VtDcSet(code, value), 0);
        ASSERT_EQ(VtDcUpdate(1), 0);
        events() = 0;
        for (const Step& s : c.steps) {
            const HWND child = GetParent(windows[static_cast<size_t>(s.image)]);
            SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            ASSERT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), images[s.image]);
            if (s.kind == 'P') {
                paint(images[s.image], static_cast<uint8_t>(s.rows));
                continue;
            }
            rows = s.rows;
            if (s.kind == 'A')
                update("Fake", nullptr, 0);
            else
                ASSERT_EQ(VtDcUpdate(0), 0);
        }
        EXPECT_EQ(get(102), c.blocks);
        EXPECT_EQ(get(100, -1), c.rows);
        EXPECT_EQ(events(), c.events);
        if (c.blocks > 0) {
            EXPECT_EQ(get(106, -1), c.firstRowOfNewest);
        }
    }
}

TEST_F(Cycle, TheKeptRingStartsAtTheFirstRowWithTheThirdCollection)
{
    int rows = 0;
    ASSERT_NO_FATAL_FAILURE(selectAlpha(rows));
    ASSERT_EQ(VtDcSet(19, 1), 0);
    ASSERT_EQ(VtDcSet(20, 3), 0);
    for (rows = 1; rows <= 5; ++rows)
        ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(106, 0), 0);
    EXPECT_EQ(get(100, 0), 3);
    EXPECT_EQ(get(100, 2), 5);
    EXPECT_EQ(numbers(0, 0, 3), (std::vector<float> {1000, 1010, 1020}));
}

} // namespace
} // namespace collectortest

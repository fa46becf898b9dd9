// The collector and a source: the requests a source gets and their order,
// what the collector keeps of them, withdrawing, registrations that carry
// nothing, and automatic collection through DataCollectUpdate.
#include "batch_run.h"
#include "collector_fixture.h"
#include "ui/output.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

namespace collectortest {
namespace {

// Short names for the request types, as LONG so that they fit the pairs of type and measurement
// code a test expects.
constexpr LONG kSizes = DataCollectorSizes, kLabels = DataCollectorLabels, kValues = DataCollectorValues,
               kSelected = DataCollectorSelected;

using Requests = std::vector<std::pair<LONG, int32_t>>;

class Source : public CollectorInProgram {
protected:
    // A: one column of 32-bit integers over 2 rows; B: three columns of
    // doubles, 2 rows; C: two labelled columns of singles, 2 rows.
    void registerThree()
    {
        // The fake source asks this function for the shape of a measurement, given its code.
        // Fields that are not set keep the defaults of Shape: code 3 changes only the columns and
        // remains at doubles. The codes 1, 3 and 4 leave a gap, so a code cannot be mistaken for a
        // position in the list.
        FakeSource::the().shape = [](int32_t code) {
            Shape s;
            s.rows = 2;
            if (code == 1) {
                s.valueType = DataCollectorInt32;
            } else if (code == 3) {
                s.columns = 3;
            } else {
                s.columns = 2;
                s.valueType = DataCollectorSingle;
                s.labels = true;
            }
            return s;
        };
        registerFake({descriptor(1, "A", "Alpha"), descriptor(3, "B", "Beta"), descriptor(4, "C", "Gamma")});
    }
};

TEST_F(Source, RequestsComeInTheirOrderWithTheFieldsTheProtocolGives)
{
    registerThree();
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(VtDcSelect("Fake", name, 0), 0) << name;
    // Each new column is told that it was chosen: code, sub-index, param and
    // the stored type (3 until a Sizes reply), every other byte 0.
    ASSERT_EQ(received().size(), 3u);
    // At this point no collection has run, so the collector does not know the measurement's shape.
    // That is why there are no columns, no buffer and no entry yet, and the type is the stored one
    // even for A, whose source will answer with integers.
    for (const Received& r : received()) {
        EXPECT_EQ(r.type, kSelected);
        EXPECT_EQ(r.request.param, r.request.code + 1);
        EXPECT_EQ(r.request.valueType, DataCollectorSingle);
        EXPECT_EQ(r.request.columns, 0);
        EXPECT_EQ(r.request.data, nullptr);
        EXPECT_EQ(r.request.entry, nullptr);
        EXPECT_EQ(r.request.textSize, 0);
        EXPECT_EQ(r.request.image, 0);
    }
    received().clear();

    // The first collection lays the columns out (Sizes, and Labels for C),
    // then fetches every column once.
    ASSERT_EQ(VtDcUpdate(0), 0);
    // Copied first, because takeRequests() below empties the list it reads, and the fields of the
    // single requests are looked at afterwards.
    const std::vector<Received> first = received();
    EXPECT_EQ(takeRequests(),
        (Requests {{kSizes, 1}, {kSizes, 3}, {kSizes, 4}, {kLabels, 4}, {kValues, 1}, {kValues, 3}, {kValues, 4}}));
    for (const Received& r : first) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " code " << r.request.code);
        EXPECT_EQ(r.request.image, -1);
        EXPECT_EQ(r.request.textSize, 130);
        EXPECT_NE(r.request.entry, nullptr);
        if (r.type == kSizes) {
            EXPECT_EQ(r.request.rows, 0);
            EXPECT_EQ(r.request.data, nullptr);
            EXPECT_EQ(r.request.columns, 0) << "no columns before the first reply";
        }
        // By now the Sizes reply is known, so the buffers fit it: 2 rows and 1, 3 or 2 columns.
        // The statuses arrive as zeros, so a handler has to write only those that differ from 0.
        if (r.type == kValues) {
            EXPECT_EQ(r.request.rows, 2);
            EXPECT_NE(r.request.data, nullptr);
            EXPECT_NE(r.request.status, nullptr);
            EXPECT_EQ(r.statusesNotZero, 0);
            EXPECT_EQ(r.request.columns, r.request.code == 1 ? 1 : r.request.code == 3 ? 3 : 2);
        }
    }
    // A later collection asks each column's sizes before its values.
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(takeRequests(),
        (Requests {{kSizes, 1}, {kValues, 1}, {kSizes, 3}, {kValues, 3}, {kSizes, 4}, {kLabels, 4}, {kValues, 4}}));

    // The table: six columns, two blocks of two rows; value (r, c) of code k
    // is k * 1000 + r * 10 + c.
    EXPECT_EQ(get(101), 6);
    // 1 + 3 + 2 columns. The second collection adds a block of two rows below the first, which
    // gives four rows and not two overwritten ones.
    EXPECT_EQ(get(102), 2);
    EXPECT_EQ(get(100, -1), 4);
    EXPECT_EQ(header(0), "Alpha");
    EXPECT_EQ(header(1), "Beta\n1");
    EXPECT_EQ(header(3), "Beta\n3");
    EXPECT_EQ(header(4), "Gamma\ncol0");
    EXPECT_EQ(header(5), "Gamma\ncol1");
    EXPECT_EQ(numbers(0, 0, 4), (std::vector<float> {1000, 1010, 1000, 1010}));
    // Table column 2 is the second column of B, as A takes column 0 and B starts at 1. With c = 1
    // the rows give 3 * 1000 + 0 + 1 = 3001 and 3 * 1000 + 10 + 1 = 3011.
    EXPECT_EQ(numbers(2, 0, 2), (std::vector<float> {3001, 3011}));
    // Starts at row 2, the first row of the second block. Column 5 is the second column of C,
    // hence 4001 and 4011 as in the first block.
    EXPECT_EQ(numbers(5, 2, 2), (std::vector<float> {4001, 4011}));
    EXPECT_EQ(get(104, 0), DataCollectorInt32);
    EXPECT_EQ(get(104, 2), DataCollectorDouble);
    EXPECT_EQ(get(104, 5), DataCollectorSingle);
    EXPECT_EQ(get(104, 6), 0) << "no column 6";
}

TEST_F(Source, AWithdrawnMeasurementKeepsItsColumnAndGetsNoRequests)
{
    registerThree();
    ASSERT_EQ(VtDcSelect("Fake", "B", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    received().clear();
    const DataCollectorMeasDesc b = descriptor(3, "B", "Beta");
    // A registration without a handler withdraws the measurements it names.
    reg("Fake", "Fake", &b, 1, nullptr);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(get(101), 3) << "the column keeps its columns";
    EXPECT_EQ(get(102), 2);
    // With a block number the answer is the rows of that block alone: block 0 keeps its two, block
    // 1 exists with none.
    EXPECT_EQ(get(100, 0), 2);
    EXPECT_EQ(get(100, 1), 0) << "the new block got nothing";
    EXPECT_EQ(numbers(1, 0, 2), (std::vector<float> {3001, 3011}));
    EXPECT_EQ(header(1), "Beta\n2");
    // Registered again, the column is the source's again: a new
    // registration tells the column it was chosen.
    registerThree();
    // The request that tells of the choice comes from the registration, before the collection.
    // Only one column is in the list, so A and C, although registered again, are asked for
    // nothing.
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(takeRequests(), (Requests {{kSelected, 3}, {kSizes, 3}, {kValues, 3}}));
}

TEST_F(Source, RegistrationsThatCarryNothingRegisterNothing)
{
    const DataCollectorMeasDesc d = descriptor(1, "A", "Alpha");
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Each call lacks one thing a registration needs: a count from 1 up to what 16 bits hold
    // (65536 is one more), the descriptors or the data set. The rest of each call is in order, so
    // a refusal can come only from that one thing.
    const Case cases[] = {
        {"count 0", [&] { reg("Fake", "Fake", &d, 0, &FakeSource::handler); }},
        {"count 65536", [&] { reg("Fake", "Fake", &d, 65536, &FakeSource::handler); }},
        {"no descriptors", [&] { reg("Fake", "Fake", nullptr, 1, &FakeSource::handler); }},
        {"no data set", [&] { reg("Fake", nullptr, &d, 1, &FakeSource::handler); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // Selecting an unknown measurement still answers 0. It enters the list as a placeholder,
        // which takes part in a collection but has no column and sends no request.
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
        ASSERT_EQ(VtDcUpdate(0), 0);
        EXPECT_EQ(get(101), 0) << "a placeholder: no column";
        EXPECT_TRUE(received().empty());
        // Rows and columns are both cleared, so the next case starts from an empty list and what
        // it finds is its own.
        ASSERT_EQ(VtDcUpdate(1), 0);
        ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    }
}

TEST_F(Source, TheSameDescriptorTwiceIsOneEntryWithTheSecondHandler)
{
    registerFake({descriptor(1, "A", "Alpha")});
    // The name differs from the first only in case and so meets the same entry. Label and handler
    // are replaced, which the header and the request types show.
    registerFake({descriptor(1, "a", "Alpha again")}, &FakeSource::otherHandler);
    ASSERT_EQ(VtDcSelect("FAKE", "A", 0), 0) << "names and data sets compared without regard to case";
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(101), 1);
    EXPECT_EQ(header(0), "Alpha again");
    for (const Received& r : received())
        EXPECT_GE(r.type, 100) << "only the second handler is asked";
    EXPECT_FALSE(received().empty());
}

TEST_F(Source, ValueTypesOutsideOneToFiveStoreNothing)
{
    for (const uint16_t type : {uint16_t(0), uint16_t(6)}) {
        SCOPED_TRACE(type);
        FakeSource::the().shape = [type](int32_t) {
            Shape s;
            s.valueType = type;
            return s;
        };
        registerFake({descriptor(1, "A", "Alpha"), descriptor(2, "B", "Beta")});
        // From here only A, code 1, has the type under test. B answers with doubles and shows that
        // a column beside it is still filled.
        FakeSource::the().shape = [type](int32_t code) {
            Shape s;
            s.valueType = code == 1 ? type : uint16_t(DataCollectorDouble);
            return s;
        };
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
        ASSERT_EQ(VtDcSelect("Fake", "B", 0), 0);
        received().clear();
        ASSERT_EQ(VtDcUpdate(0), 0);
        // A is asked for its sizes, as its type is not known before the reply, and is then left
        // out when the values are fetched.
        EXPECT_EQ(takeRequests(), (Requests {{kSizes, 1}, {kSizes, 2}, {kValues, 2}})) << "A is not fetched";
        EXPECT_EQ(get(104, 0), type) << "the kind is what the source said";
        VtDcSet(50, 0);
        EXPECT_EQ(get(103, -1), 0);
        // B is table column 1, so A still takes up its column. The value is code 2 * 1000 with row
        // and column 0.
        EXPECT_EQ(numbers(1, 0, 1), (std::vector<float> {2000}));
        ASSERT_EQ(VtDcUpdate(1), 0);
        ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    }
}

TEST_F(Source, StatusesEmptyOrMarkCellsAndAFailedFetchLeavesThemEmpty)
{
    struct Case {
        uint16_t type;
        int16_t status;
        LONG result;
        int expectedNumbers; // of 2 rows
    };
    // Only a valid or a marked status stores a number. Missing and the unknown 7 leave the cell
    // empty, and so does a handler that answers 0, even with its statuses at valid.
    const Case cases[] = {
        {DataCollectorDouble, ValueValid, 1, 2}, {DataCollectorDouble, ValueMarked, 1, 2}, // stored, marked
        {DataCollectorDouble, ValueMissing, 1, 0}, {DataCollectorDouble, 7, 1, 0},
        {DataCollectorInt16, ValueMarked, 1, 2}, {DataCollectorDouble, ValueValid, 0, 0}, // the handler failed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " status " << c.status << " result " << c.result);
        FakeSource::the().shape = [c](int32_t) {
            Shape s;
            s.rows = 2;
            s.valueType = c.type;
            s.status = c.status;
            s.valuesResult = c.result;
            return s;
        };
        registerFake({descriptor(1, "A", "Alpha")});
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
        ASSERT_EQ(VtDcUpdate(0), 0);
        // numbers() gives back only cells that hold a number, so its size tells how many of the
        // two rows were stored.
        EXPECT_EQ(numbers(0, 0, 2).size(), static_cast<size_t>(c.expectedNumbers));
        ASSERT_EQ(VtDcUpdate(1), 0);
        ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    }
    // Text: a status other than 0 (2 too) empties the cell.
    for (const int16_t status : {int16_t(ValueValid), int16_t(ValueMarked)}) {
        FakeSource::the().shape = [](int32_t) {
            Shape s;
            s.valueType = DataCollectorText;
            return s;
        };
        // The text is written in both rounds, with the status alone differing, so an empty cell
        // can only come from the status. A marked number is kept in the cases above, but a marked
        // text is not.
        FakeSource::the().writeText = [status](DataCollectorRequest& r) {
            std::strcpy(static_cast<char*>(r.data), "some text");
            r.status[0] = status;
        };
        registerFake({descriptor(1, "A", "Alpha")});
        ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
        ASSERT_EQ(VtDcUpdate(0), 0);
        EXPECT_EQ(cellText(0, 0), status == ValueValid ? "some text" : "") << status;
        ASSERT_EQ(VtDcUpdate(1), 0);
        ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    }
}

TEST_F(Source, AHandlerThatFillsFewerRowsThanItAnnouncedLeavesTheRestAtZero)
{
    FakeSource::the().shape = [](int32_t) {
        Shape s;
        s.rows = 5;
        // The handler announces five rows and writes two. Since the statuses start at 0, which
        // means valid, the three rows left alone count as values and show the zero of the cleared
        // buffer instead of staying empty.
        s.rowsWritten = 2;
        return s;
    };
    registerFake({descriptor(1, "A", "Alpha")});
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(100, -1), 5);
    EXPECT_EQ(numbers(0, 0, 5), (std::vector<float> {1000, 1010, 0, 0, 0}));
}

TEST_F(Source, LongAndNonAsciiLabelsAndTextsAreCutAtACharacterBoundary)
{
    // A label that fills its 64 bytes with two-byte characters and no
    // terminator, labels and a text that fill their 130-byte slots.
    std::string e64;
    // 32 characters of two bytes each give exactly 64 bytes, the size of the label field.
    while (e64.size() < 64)
        e64 += "é";
    DataCollectorMeasDesc d = descriptor(1, "A", "");
    // The whole field is copied over, which leaves no terminator in it. A reader must go by the
    // size of the field and cannot search for the end.
    std::memcpy(d.label, e64.data(), sizeof d.label);
    const std::string e130 = [] {
        std::string s;
        while (s.size() < 130)
            s += "é";
        return s;
    }();
    FakeSource::the().shape = [&](int32_t) {
        Shape s;
        s.columns = 2;
        s.labels = true;
        s.labelText = e130;
        s.valueType = DataCollectorText;
        return s;
    };
    FakeSource::the().writeText = [&](DataCollectorRequest& r) {
        // The first slot is filled to its last byte without a terminator. The second column's text
        // starts right behind it at byte 130, so reading past the first slot would run into the
        // Japanese text.
        std::memcpy(r.data, e130.data(), 130);
        std::memcpy(static_cast<char*>(r.data) + 130, "日本語のテキスト", sizeof "日本語のテキスト");
    };
    reg("Fake", "Fake", &d, 1, &FakeSource::handler);
    // Entered in the fixture's list by hand, because reg() is called directly here instead of
    // through registerFake().
    registered.push_back(d);
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    const std::string label = e64.substr(0, 62); // 31 characters of 2 bytes in 63
    // A slot of 130 bytes holds at most 129 bytes of text. 64 characters take 128 of them, and the
    // 65th would need two where one is left, so the cut comes at 128.
    const std::string columnLabel = e130.substr(0, 128);
    EXPECT_EQ(header(0), label + "\n" + columnLabel);
    EXPECT_EQ(cellText(0, 0), e130.substr(0, 128));
    EXPECT_EQ(cellText(1, 0), "日本語のテキスト");
}

TEST_F(Source, DataCollectUpdateCollectsOnlyWhileAutomaticCollectionIsOn)
{
    FakeSource::the().shape = [](int32_t) { return Shape {}; };
    registerFake({descriptor(1, "A", "Alpha"), descriptor(2, "B", "Beta")});
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    ASSERT_EQ(VtDcSelect("Fake", "B", 0), 0);
    received().clear();
    update("Fake", nullptr, 0);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(get(102), 0);
    EXPECT_EQ(events(), 0);

    ASSERT_EQ(VtDcSet(10, 1), 0); // DC_AUTO on
    update(nullptr, nullptr, 0);
    EXPECT_TRUE(received().empty()) << "no data set: nothing";
    // Marks no column of "Fake", so no values are fetched. The collection still takes place: the
    // columns are laid out, a block is added and the event is sent.
    update("Other", nullptr, 0);
    EXPECT_EQ(takeRequests(), (Requests {{kSizes, 1}, {kSizes, 2}})) << "marks of Fake cleared: laid out only";
    EXPECT_EQ(get(102), 1);
    // After a reset the columns are laid out anew. That is why the next collection asks for both
    // sizes first and then for both values, while the last one below takes sizes and values column
    // by column.
    ASSERT_EQ(VtDcUpdate(1), 0);
    update("Fake", nullptr, 0);
    EXPECT_EQ(takeRequests(), (Requests {{kSizes, 1}, {kSizes, 2}, {kValues, 1}, {kValues, 2}}));
    // Descriptors mark the columns they name; the marks stay.
    const DataCollectorMeasDesc b = descriptor(2, "B", "Beta");
    ASSERT_EQ(VtDcSet(10, 0), 0);
    update("Fake", &b, 1);
    EXPECT_TRUE(received().empty()) << "off again";
    ASSERT_EQ(VtDcSet(10, 1), 0);
    // The descriptor names B alone, but A is asked as well because its mark from the update of all
    // of "Fake" is still set.
    update("Fake", &b, 1);
    EXPECT_EQ(takeRequests(), (Requests {{kSizes, 1}, {kValues, 1}, {kSizes, 2}, {kValues, 2}}))
        << "A stays marked from before";
    // The three are the updates for "Other", for "Fake" and for B. Calls made while automatic
    // collection was off, and the one without a data set, sent no event.
    EXPECT_EQ(events(), 3) << "one event 2039 per collection";
}

TEST_F(Source, AnObjectSelectionEntersNoListAndEndsTheRegistration)
{
    registerFake({descriptor(1, "A", "Alpha")});
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    received().clear();
    // The selection of object 1 first, then a measurement that is not
    // looked at any more.
    const DataCollectorMeasDesc select[] = {descriptor(0, "SELECT_OBJ", "1"), descriptor(2, "B", "Beta")};
    // The object selection ends the reading of the array, so B behind it is not registered.
    // Selecting either name below therefore gives a placeholder without a column.
    reg("Fake", "Fake", select, 2, nullptr);
    EXPECT_TRUE(received().empty()) << "the selection came from the source itself";
    ASSERT_EQ(VtDcUpdate(1), 0);
    ASSERT_EQ(VtDcSelect("Fake", "SELECT_OBJ", 0), 0);
    ASSERT_EQ(VtDcSelect("Fake", "B", 0), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(101), 1) << "Alpha alone: the other two are placeholders";
    EXPECT_EQ(header(0), "Alpha");
}

TEST_F(Source, EveryCollectionTellsTheToolsWithEvent2039)
{
    registerFake({descriptor(1, "A", "Alpha")});
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(VtDcUpdate(0), 0);
        EXPECT_EQ(events(), n);
    }
    // Both ways of deleting are tried, all rows and then the last block, and the count must stay
    // at 3.
    ASSERT_EQ(VtDcUpdate(1), 0);
    ASSERT_EQ(VtDcUpdate(2), 0);
    EXPECT_EQ(events(), 3) << "deleting rows is no collection";
}

} // namespace
} // namespace collectortest

namespace collectortest {
namespace {

// The process's address space now, in bytes.
size_t addressSpace()
{
    // The first number in statm is the total size of the process in pages, so it is multiplied by
    // the page size below. If the file cannot be opened or read the answer is 0.
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The address space held at what it is now for the scope's length, so that
// a collection of many rows runs out of memory.
class NoMoreMemory {
public:
    NoMoreMemory()
    {
        getrlimit(RLIMIT_AS, &m_old);
        rlimit tight = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again without special rights.
        tight.rlim_cur = addressSpace();
        setrlimit(RLIMIT_AS, &tight);
    }
    // Gives the old limit back when the scope ends, so that the checks after it can allocate
    // again.
    ~NoMoreMemory() { setrlimit(RLIMIT_AS, &m_old); }

private:
    // The limits found at construction, needed unchanged for the way back.
    rlimit m_old {};
};

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above, while Clang is asked through __has_feature. That test has
// its own #if inside because a preprocessor that does not know __has_feature could not read the
// call in one joined condition.
#define DC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DC_ADDRESS_SANITIZER 1
#endif
#endif

TEST_F(Source, ACollectionThatRunsOutOfMemorySaysSoOnceAndAnswersMinus8)
{
#ifdef DC_ADDRESS_SANITIZER
    // The sanitizer's shadow memory does not fit a capped address space,
    // and its allocator ends the process where the table would get null.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    // A needs 65535 doubles, about half a megabyte. B needs 65535 * 40 = 2621400 of them, about 21
    // megabytes, which is meant not to fit once the address space is capped.
    FakeSource::the().shape = [](int32_t code) {
        Shape s;
        s.rows = 65535;
        s.columns = static_cast<uint16_t>(code == 1 ? 1 : 40);
        return s;
    };
    registerFake({descriptor(1, "A", "Alpha"), descriptor(2, "B", "Beta")});
    ASSERT_EQ(VtDcSelect("Fake", "A", 0), 0);
    ASSERT_EQ(VtDcSelect("Fake", "B", 0), 0);
    // Room for the recorded requests is taken before the cap, so that the fixture's own list does
    // not have to grow while memory is short.
    received().reserve(64);
    LONG answer = 0;
    // Emptied, and the error output captured, before the collection, so that the message counted
    // below can only come from this one.
    ClearOutput();
    testing::internal::CaptureStderr();
    {
        // Lives only for this block. The limit must be lifted before the captured text is put
        // together and the checks build their messages, as these allocate too.
        const NoMoreMemory limit;
        answer = VtDcUpdate(0);
    }
    // On the output window with a screen, on the error output headless.
    const std::string said = testing::internal::GetCapturedStderr() + OutputText();
    EXPECT_EQ(answer, -8);
    // Counted and not just searched for: many values are lost, but the message may appear only
    // once for the whole collection.
    EXPECT_EQ(batch_run::occurrences(said, "lost values"), 1u) << said;
    // The table keeps what it could take, and the next collection with room
    // collects again.
    EXPECT_EQ(VtDcUpdate(1), 0);
    // Back to the default shape of one row. After the reset above, the single row found below
    // shows that the capped collection left nothing in the table.
    FakeSource::the().shape = [](int32_t) { return Shape {}; };
    EXPECT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(100, -1), 1);
}

} // namespace
} // namespace collectortest

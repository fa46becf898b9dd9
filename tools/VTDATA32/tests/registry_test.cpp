// The texts the collector derives from a measurement entry: variable
// names, column headers and list lines, and the cutting of texts at a
// character boundary.
#include "registry.h"

#include <gtest/gtest.h>

namespace registrytest {
namespace {

using vtdata::MeasurementEntry;

// Builds an entry of one column. A null label and an empty variant list leave the entry's own
// defaults in place, so the cases can tell a label that was not set from one that is empty.
// firstColumn is not set here; a test whose result depends on it sets it.
std::unique_ptr<MeasurementEntry> entry(const char* label, std::vector<std::string> variants = {}, int subIndex = 0)
{
    auto e = std::make_unique<MeasurementEntry>();
    if (label)
        e->label = label;
    if (!variants.empty())
        e->subLabels = std::move(variants);
    e->subIndex = subIndex;
    e->columns = 1;
    return e;
}

TEST(VariableName, IsTheLabelAndVariantWithoutTheCharactersExpressionsCannotHold)
{
    struct Case {
        const char* label;
        std::vector<std::string> variants;
        int subIndex;
        // Empty here means that the name is derived from label and variant. A name that is set
        // comes back as it stands: "myArea" gets no "_Mean" although the entry has that variant.
        const char* varName;
        const char* expected;
    };
    const Case cases[] = {
        {"Area (Polygon)", {"Mean"}, 0, "", "AreaPolygon_Mean"},
        {"Ratio %/Total", {}, 0, "", "RatioPrTotal"},
        {"Mean Values", {}, 0, "", "MeanV"},
        {"Length, Width", {}, 0, "", "Length_Width"},
        {"Max.-Min.", {}, 0, "", "MaxMin"},
        {"Area", {"Mean", "Sum"}, 1, "", "Area_Sum"},
        {"Area", {"Mean"}, 3, "", "Area"}, // no such variant
        {nullptr, {}, 0, "", ""},
        {"Area (Polygon)", {"Mean"}, 0, "myArea", "myArea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto e = entry(c.label, c.variants, c.subIndex);
        e->varName = c.varName;
        EXPECT_EQ(e->variableName(), c.expected);
    }
}

TEST(HeaderText, NumbersUnlabelledColumnsAndAddsVariantLabelAndTitle)
{
    auto three = entry("Size", {"Mean"});
    // headerText takes the column's number in the table, not in the entry. The number shown is
    // that column less firstColumn plus 1, so with firstColumn 4 the table's columns 4, 5 and 6
    // read 1, 2 and 3.
    three->firstColumn = 4;
    three->columns = 3;
    three->sourceTitle = "Tool";
    EXPECT_EQ(three->headerText(4, false), "Size\n(Mean)\n1");
    EXPECT_EQ(three->headerText(5, false), "Size\n(Mean)\n2");
    EXPECT_EQ(three->headerText(6, true), "Size\n(Mean)\n3\nTool");
    auto one = entry("Size");
    EXPECT_EQ(one->headerText(0, false), "Size") << "one column: no number";
    auto labelled = entry("Size");
    labelled->columns = 2;
    labelled->columnLabels = {"left", "right"};
    EXPECT_EQ(labelled->headerText(1, false), "Size\nright");
    // A variant that is there but empty must not leave a line "()" behind.
    auto emptyVariant = entry("Size", {""});
    EXPECT_EQ(emptyVariant->headerText(0, false), "Size");
    auto none = entry(nullptr);
    none->columns = 3;
    // The label's line stays even without a label, so the text begins with the line break and the
    // number still stands on the second line.
    EXPECT_EQ(none->headerText(0, false), "\n1");
}

TEST(ListText, OfAMeasurementAUserColumnAndAPlaceholder)
{
    auto m = entry("Area", {"Mean"});
    m->sourceTitle = "Count";
    EXPECT_EQ(m->listText(), "Area (Mean)\tCount");
    MeasurementEntry user;
    user.kind = vtdata::kUserColumn;
    user.name = "col";
    user.ownerText = "Main";
    EXPECT_EQ(user.listText(), "ﾏｸﾛ Main\tcol");
    MeasurementEntry placeholder;
    placeholder.name = "Foo";
    placeholder.dataSet = "Bar";
    // The sub-index is shown as a bare number, since a placeholder has no variant labels to take a
    // name from.
    placeholder.subIndex = 2;
    EXPECT_EQ(placeholder.listText(), ">> Foo (2)\tBar");
}

TEST(CutText, NeverSplitsACharacter)
{
    struct Case {
        std::string text;
        size_t bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"aé", 2, "a"}, // é is 2 bytes
        {"aé", 3, "aé"},
        {"a日", 3, "a"}, // 日 is 3 bytes
        {"a日b", 4, "a日"},
        {"😀x", 3, ""}, // a 4-byte character
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtdata::cutText(c.text, c.bytes), c.expected) << c.text << " " << c.bytes;
    const char full[4] = {'a', 'b', 'c', 'd'}; // no terminator
    // One byte of the slot is kept for a terminator even when none is there: of 4 bytes at most 3
    // are text, so the "d" is given up. The size has to be passed because the array cannot be
    // measured as a string.
    EXPECT_EQ(vtdata::slotText(full, sizeof full), "abc");
}

TEST(MeasurementList, FindsLaysOutAndMarks)
{
    vtdata::MeasurementList list;
    for (const char* name : {"A", "B", "C"}) {
        auto e = std::make_unique<MeasurementEntry>();
        e->name = name;
        e->dataSet = std::string(name) == "C" ? "Other" : "Set";
        // The widths 1, 3 and 1 put A at column 0, B at columns 1 to 3 and C at column 4, five in
        // all. Column 3 therefore belongs to entry 1, and 5 is the first number past the end.
        e->columns = std::string(name) == "B" ? 3 : 1;
        list.append(std::move(e));
    }
    list.layout();
    EXPECT_EQ(list.columnCount(), 5);
    EXPECT_EQ(list.at(2)->firstColumn, 4);
    EXPECT_EQ(list.entryOfColumn(3), 1);
    EXPECT_EQ(list.entryOfColumn(5), -1);
    EXPECT_EQ(list.find("b", "SET", -1), 1);
    EXPECT_EQ(list.find("b", nullptr, 0), 1);
    EXPECT_EQ(list.find("b", "Set", 1), -1);
    EXPECT_EQ(list.findExact("b", "Set", 0), -1) << "exact: case counts";
    // Set beforehand so that the 0 found below shows that markDataSet also clears the entries of
    // other data sets. Its answer 2 counts A and B, the entries it marked.
    list.at(2)->mark = 1;
    EXPECT_EQ(list.markDataSet("set", true), 2);
    EXPECT_EQ(list.at(2)->mark, 0);
    list.remove(0);
    // No layout() is called after the removal, so remove() must leave the first columns and the
    // count right itself: B moves from 1 to 0 and 3 + 1 columns remain.
    EXPECT_EQ(list.at(0)->firstColumn, 0);
    EXPECT_EQ(list.columnCount(), 4);
}

} // namespace
} // namespace registrytest

// The description, values and caption texts of macro-built dialogs, read
// without a window.
#include "dialog_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtovrl::ControlDescription;
using vtovrl::ControlKind;

struct DescriptionCase {
    const char* text;
    ControlKind kind;
    const char* name;
    DWORD style;
    bool hasRect;
    int left, top, width, height;
};

TEST(DialogDescription, WordsGiveKindNameOptionsAndRectangle)
{
    const DescriptionCase cases[] = {
        {"button [ok] 10,10,40,14", ControlKind::Button, "ok", 0, true, 10, 10, 40, 14},
        {"BUTTON 1 2 3 4", ControlKind::Button, "", 0, true, 1, 2, 3, 4},
        {"Check,[auto],8,8,80,10", ControlKind::Check, "auto", 0, true, 8, 8, 80, 10},
        {"text readonly [name] 5, 6, 70, 12", ControlKind::Text, "name", 0x800, true, 5, 6, 70, 12},
        {"radio group [r1] 1,1,9,9", ControlKind::Radio, "r1", 0x20000, true, 1, 1, 9, 9},
        {"memo READONLY GROUP 0,0,100,50", ControlKind::Memo, "", 0x20800, true, 0, 0, 100, 50},
        // unknown words are skipped
        {"label bold shiny [l] 3,4,5,6", ControlKind::Label, "l", 0, true, 3, 4, 5, 6},
        // a minus sign is no digit: the rectangle starts at the next word
        {"frame -5 7 8 9 10", ControlKind::Frame, "", 0, true, 7, 8, 9, 10},
        // after the rectangle's start, a word that is no number counts as 0
        {"scroll 10 x 30 8", ControlKind::Scroll, "", 0, true, 10, 0, 30, 8},
        {"float 1,2", ControlKind::Float, "", 0, true, 1, 2, 0, 0},
        // held to 16 bits, as dialog units are
        {"text 99999999999 2 1e300 -70000", ControlKind::Text, "", 0, true, 32767, 2, 32767, -32768},
        {"int [n]", ControlKind::Int, "n", 0, false, 0, 0, 0, 0},
        // a name with blanks ends at its bracket
        {"button [two words] 1,1,1,1", ControlKind::Button, "two words", 0, true, 1, 1, 1, 1},
        // timer and system menu take no rectangle
        {"timer [tick] 5 1", ControlKind::Timer, "tick", 0, false, 0, 0, 0, 0},
        {"sysmenu [quit]", ControlKind::SysMenu, "quit", 0, false, 0, 0, 0, 0},
        {"  list [items] 1 2 3 4", ControlKind::List, "items", 0, true, 1, 2, 3, 4},
        {"combo 0,0,50,60", ControlKind::Combo, "", 0, true, 0, 0, 50, 60},
        {"scrolltext 0,0,20,10", ControlKind::ScrollText, "", 0, true, 0, 0, 20, 10},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.text);
        ControlDescription d;
        ASSERT_TRUE(dlg::parseDescription(c.text, d));
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.style, c.style);
        EXPECT_EQ(d.hasRect, c.hasRect);
        EXPECT_EQ(d.left, c.left);
        EXPECT_EQ(d.top, c.top);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
    }
}

TEST(DialogDescription, UnknownOrMissingKindIsRefused)
{
    for (const char* text : {"", "   ", "knob 1,1,1,1", "buttons 1,1,1,1", "4 button", "[ok] button"}) {
        SCOPED_TRACE(text);
        ControlDescription d;
        EXPECT_FALSE(dlg::parseDescription(text, d));
    }
    ControlDescription d;
    EXPECT_FALSE(dlg::parseDescription(nullptr, d));
}

TEST(DialogDescription, LongNamesAreCutToThirtyCharacters)
{
    ControlDescription d;
    ASSERT_TRUE(dlg::parseDescription("button [abcdefghijklmnopqrstuvwxyz0123456789] 1,1,1,1", d));
    EXPECT_EQ(d.name, "abcdefghijklmnopqrstuvwxyz0123");
    // the kind word is compared whole: a long one names no kind
    EXPECT_FALSE(dlg::parseDescription((std::string(200, 'x') + " 1,1,1,1").c_str(), d));
}

TEST(DialogValues, NumbersSeparatedByBlanksOrCommas)
{
    using V = std::vector<double>;
    EXPECT_EQ(dlg::parseNumbers("5, 0 ,100"), (V {5, 0, 100}));
    EXPECT_EQ(dlg::parseNumbers("0.25 1"), (V {0.25, 1}));
    EXPECT_EQ(dlg::parseNumbers("-3,,x,7"), (V {-3, 0, 7}));
    EXPECT_EQ(dlg::parseNumbers("nan inf 2"), (V {0, 0, 2}));
    EXPECT_EQ(dlg::parseNumbers("1e300 -1e300"), (V {1e9, -1e9}));
    EXPECT_TRUE(dlg::parseNumbers("").empty());
    EXPECT_TRUE(dlg::parseNumbers(nullptr).empty());
}

TEST(DialogValues, ListCaptionItemsEndAtAnEmptyOne)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(dlg::listItems("red@green@blue"), (L {"red", "green", "blue"}));
    EXPECT_EQ(dlg::listItems("red@green@"), (L {"red", "green"}));
    EXPECT_EQ(dlg::listItems("one"), (L {"one"}));
    EXPECT_EQ(dlg::listItems("a@@b"), (L {"a"}));
    EXPECT_TRUE(dlg::listItems("").empty());
    EXPECT_TRUE(dlg::listItems("@a").empty());
}

TEST(DialogValues, TextsAreCutAtACharacterBoundary)
{
    // "Grün": G r then the two bytes C3 BC, then n.
    const std::string text = "Gr\xC3\xBCn";
    struct Case {
        size_t size, length;
    };
    for (const Case c : {Case {0, 0}, Case {1, 0}, Case {3, 2}, Case {4, 2}, Case {5, 4}, Case {6, 5}, Case {99, 5}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(dlg::fittingLength(text, c.size), c.length);
    }
    // a three-byte sequence (the euro sign E2 82 AC) is never split
    const std::string euro = "\xE2\x82\xAC\xE2\x82\xAC";
    EXPECT_EQ(dlg::fittingLength(euro, 3), 0u);
    EXPECT_EQ(dlg::fittingLength(euro, 4), 3u);
    EXPECT_EQ(dlg::fittingLength(euro, 6), 3u);
    EXPECT_EQ(dlg::fittingLength(euro, 7), 6u);
}

} // namespace

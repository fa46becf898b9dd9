// The colour dialog while nobody is at the screen: the harness's responder
// sees what the dialog would show and answers as the user would; the
// caller's record holds the answer after OK and stays as it was after
// Cancel or a refused call.
#include "vtsys/commdlg.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace {

using CommdlgCustom = std::array<COLORREF, 16>;

CommdlgCustom commdlgGreys()
{
    CommdlgCustom c {};
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = RGB(i * 16, i * 16, i * 16);
    return c;
}

class ColourDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::harness::clearShownColorDialogs();
        custom = commdlgGreys();
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = owner;
        cc.lpCustColors = custom.data();
    }
    void TearDown() override
    {
        vtsys::harness::setColorDialogResponder(nullptr);
        vtsys::harness::clearShownColorDialogs();
    }

    HWND owner = reinterpret_cast<HWND>(0x1234);
    CommdlgCustom custom {};
    CHOOSECOLORA cc {};
};

// Where the dialog starts: the caller's colour with CC_RGBINIT (its high
// byte is no part of the colour), black without.
TEST_F(ColourDialog, StartsAtTheCallersColourOnlyWithRgbInit)
{
    struct Case {
        DWORD flags;
        COLORREF given;
        COLORREF start;
    };
    const Case cases[] = {
        {CC_RGBINIT | CC_FULLOPEN, RGB(10, 200, 30), RGB(10, 200, 30)},
        {CC_RGBINIT, 0x02FF8040, 0x00FF8040},
        {CC_FULLOPEN, RGB(10, 200, 30), RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        vtsys::harness::clearShownColorDialogs();
        cc.Flags = c.flags;
        cc.rgbResult = c.given;
        COLORREF seen = CLR_INVALID;
        vtsys::harness::setColorDialogResponder(
            [&seen](const vtsys::harness::ShownColorDialog&, COLORREF& colour, CommdlgCustom&) {
                seen = colour;
                return false;
            });
        EXPECT_FALSE(ChooseColor(&cc));
        ASSERT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
        const auto& shown = vtsys::harness::shownColorDialogs().front();
        EXPECT_EQ(shown.initial, c.start);
        EXPECT_EQ(seen, c.start);
        EXPECT_EQ(shown.flags, c.flags);
        EXPECT_EQ(shown.owner, owner);
        EXPECT_EQ(shown.custom, commdlgGreys());
    }
}

TEST_F(ColourDialog, OkGivesTheChoiceAndTheCustomColoursAsTheUserLeftThem)
{
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    cc.rgbResult = RGB(255, 255, 0);
    vtsys::harness::setColorDialogResponder(
        [](const vtsys::harness::ShownColorDialog&, COLORREF& colour, CommdlgCustom& chosen) {
            colour = RGB(0, 128, 255);
            chosen[3] = RGB(0, 128, 255);
            chosen[15] = 0xFF112233; // only the colour part comes back
            return true;
        });
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(cc.rgbResult, RGB(0, 128, 255));
    CommdlgCustom expected = commdlgGreys();
    expected[3] = RGB(0, 128, 255);
    expected[15] = 0x00112233;
    EXPECT_EQ(custom, expected);
}

// Cancel, by the responder or for want of one, leaves the colour and the
// custom colours as they were, whatever the user did meanwhile.
TEST_F(ColourDialog, CancelLeavesTheRecordAsItWas)
{
    cc.Flags = CC_RGBINIT;
    cc.rgbResult = RGB(1, 2, 3);
    for (const bool withResponder : {true, false}) {
        SCOPED_TRACE(withResponder);
        vtsys::harness::setColorDialogResponder(nullptr);
        if (withResponder)
            vtsys::harness::setColorDialogResponder(
                [](const vtsys::harness::ShownColorDialog&, COLORREF& colour, CommdlgCustom& chosen) {
                    colour = RGB(9, 9, 9);
                    chosen.fill(RGB(9, 9, 9));
                    return false;
                });
        EXPECT_FALSE(ChooseColor(&cc));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
        EXPECT_EQ(custom, commdlgGreys());
    }
    EXPECT_EQ(vtsys::harness::shownColorDialogs().size(), 2u);
}

// A record the dialog cannot work with is refused before anything shows,
// with the reason for CommDlgExtendedError.
TEST_F(ColourDialog, ARecordWithoutCustomColoursOrTooShortIsRefused)
{
    bool asked = false;
    vtsys::harness::setColorDialogResponder(
        [&asked](const vtsys::harness::ShownColorDialog&, COLORREF&, CommdlgCustom&) {
            asked = true;
            return true;
        });
    CHOOSECOLORA noCustom = cc;
    noCustom.lpCustColors = nullptr;
    CHOOSECOLORA shortRecord = cc;
    shortRecord.lStructSize = offsetof(CHOOSECOLORA, lpTemplateName);
    struct Case {
        const char* name;
        CHOOSECOLORA* record;
        DWORD error;
    };
    const Case cases[] = {
        {"no record", nullptr, CDERR_INITIALIZATION},
        {"no custom colours", &noCustom, CDERR_INITIALIZATION},
        {"record too short", &shortRecord, CDERR_STRUCTSIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ChooseColor(c.record));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
    }
    EXPECT_FALSE(asked);
    EXPECT_TRUE(vtsys::harness::shownColorDialogs().empty());
    // A later good call clears the reason.
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

} // namespace

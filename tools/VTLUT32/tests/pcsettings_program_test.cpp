// The settings the pseudo-colour commands keep, in the program: the
// preferred division count and the four custom spreads of section
// "PseudoColor", under the names and in the text the settings file has
// always used; and "last.psc" in the user data folder the program names.
#include "tool_in_program.h"

#include "corimg.h"
#include "kspfx/kspfx.h"
#include "ui/imagewin.h"
#include "vtmcall32_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class PcSettings : public ToolInProgram {
protected:
    PcSettings()
        : ToolInProgram("VTLUT32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("PseudoColor"));
        const CORIMG image = CorImgCreate(16, 12, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
    }
    void TearDown() override { closeTool(); }
};

TEST_F(PcSettings, TheDivisionCountAndCustomSpreadsAreKeptByName)
{
    ASSERT_EQ(VtPcSetDivisions(12), 0);
    ASSERT_EQ(VtPcDefineColorSpread(9, 0x102030, 0xFFFFFF, 2), 0);
    const CkSetting s(frame, "PseudoColor");
    EXPECT_EQ(s.GetInt("NumberOfDivisions", 0), 12);
    // Spread 9 is the second custom spread.
    EXPECT_EQ(s.GetString("Custom2From", ""), std::to_string(0x102030));
    EXPECT_EQ(s.GetString("Custom2To", ""), std::to_string(0xFFFFFF));
    EXPECT_EQ(s.GetInt("Custom2Interpolation", -1), 2);
    EXPECT_EQ(s.GetString("Custom1From", "none"), "none") << "the other spreads stay unset";
}

TEST_F(PcSettings, LastPscLiesInTheUsersDataFolder)
{
    char data[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(data));
    std::string folder = data;
    ASSERT_FALSE(folder.empty());
    if (folder.back() != '/')
        folder += '/';
    std::error_code ignored;
    std::filesystem::remove(folder + "last.psc", ignored);
    ASSERT_EQ(VtPcSetDivisions(3), 0);
    EXPECT_EQ(std::filesystem::file_size(folder + "last.psc", ignored), 59u);
    std::filesystem::remove(folder + "last.psc", ignored);
}

} // namespace

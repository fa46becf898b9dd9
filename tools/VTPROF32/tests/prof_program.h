// The line profile tool loaded into the program for a test (offscreen):
// its settings section cleared before and after, the images a test opens
// closed unsaved at its end, and the VtProf commands as the macro engine
// calls them.
#pragma once

#include "prof_test_kit.h"
#include "tool_in_program.h"

#include "corimg.h"

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace proftest {

class ProfileProgram : public ToolInProgram {
protected:
    ProfileProgram()
        : ToolInProgram("VTPROF32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("LineProfile"));
        resetProfileSettings(frame);
    }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        // The profiles close first: the settings they leave are cleared
        // with the section, not handed to the next test.
        closeImagesUnsaved();
        resetProfileSettings(frame);
        closeTool();
    }

    LONG command(UINT number, std::initializer_list<LONG_PTR> values, void* out = nullptr, LONG outSize = 0) const
    {
        return stubCommand(number, values, nullptr, out, outSize, 2);
    }

    // The statements recorded since the buffer was reset, without the
    // assignment of the result.
    static std::string recorded()
    {
        std::string out;
        std::istringstream in(RecordedText());
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("ret = ");
            out += (at == std::string::npos ? line : line.substr(at + 6)) + "\n";
        }
        return out;
    }

    std::vector<CORIMG> images; // closed unsaved at the test's end
    HWND view = nullptr;        // the image window of the last profile opened
};

} // namespace proftest

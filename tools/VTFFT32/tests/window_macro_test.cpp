// The tool window from BASIC macros run headless: opened over a plain
// image and over a spectrum, opened twice, filtered and transformed with it
// open, closed twice; every VtFftShow answers 0 and nothing stops the run.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(FftWindowMacro, ShowAndCloseAroundSpectra)
{
    const std::string body = "Sub WindowMain()\r\n"
                             " Dim r As Long, doc As Long\r\n"
                             " doc = VtWsCreate(64, 32, 72, IMC_GRAY)\r\n"
                             " Print \"show \" & CStr(VtFftShow(1))\r\n"
                             " Print \"again \" & CStr(VtFftShow(1))\r\n"
                             " r = VtFftForward(FFT_SPECTRUM, 0)\r\n"
                             " Print \"forward \" & CStr(r >= 0)\r\n"
                             " Print \"low pass \" & CStr(VtFftLoPass(FFT_HANNING, 30))\r\n"
                             " Print \"spike \" & CStr(VtFftSpikeCut(FFT_NOTCH, 0, 1))\r\n"
                             " Print \"close \" & CStr(VtFftShow(0))\r\n"
                             " Print \"closed \" & CStr(VtFftShow(0))\r\n"
                             " Print \"reopen \" & CStr(VtFftShow(1))\r\n"
                             " r = VtFftInverse(FFT_NEWIMAGE, 0)\r\n"
                             " Print \"inverse \" & CStr(r >= 0)\r\n"
                             " Print \"close \" & CStr(VtFftShow(0))\r\n"
                             "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("WindowMain", body);
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    const std::vector<std::string> expected = {"show 0", "again 0", "forward True", "low pass 0", "spike 0", "close 0",
        "closed 0", "reopen 0", "inverse True", "close 0"};
    EXPECT_EQ(got, expected) << o.err;
}

} // namespace

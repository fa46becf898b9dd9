// Every test of this binary starts without the caliper's settings: the
// tests in the program and the macros run by it share one settings store
// for the whole run, and what one test leaves there (options, the active
// page, the settings folder) must not become the next one's start.
#include "clpr.h"
#include "model/programinfo.h"

#include <vtsys/windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

void forgetCaliperSettings()
{
    const std::string key = GetRegistrySubKey() + "\\" + clpr::kSection;
    RegDeleteTree(HKEY_CURRENT_USER, key.c_str());
}

class CaliperSettingsForgotten : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { forgetCaliperSettings(); }
    void OnTestEnd(const ::testing::TestInfo&) override { forgetCaliperSettings(); }
};

[[maybe_unused]] const bool g_listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaliperSettingsForgotten);
    return true;
}();

} // namespace

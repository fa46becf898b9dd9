// Caliper settings files (*.cps): options, samplers, detectors,
// measurements and found edges.
#include "caliper.h"

namespace clpr {

bool ReadSettingsFile(const std::string& /*path*/, CaliperSettingsFile& /*file*/, std::string& error)
{
    error = "settings files cannot be read yet";
    return false;
}

bool WriteSettingsFile(const std::string& /*path*/, const CaliperSettingsFile& /*file*/, std::string& error)
{
    error = "settings files cannot be written yet";
    return false;
}

} // namespace clpr

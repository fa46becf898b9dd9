// The devices that scanner and printer maps are named after, and the map
// file each names: scanners from section "SCANNERS" of the program's
// settings file, printers from the system's print service and the direct
// printers of section "PRINTERS".
#ifndef VTLUT32_DEVICEMAPS_H
#define VTLUT32_DEVICEMAPS_H

#include <string>
#include <vector>

namespace vtlut {

constexpr const char* kScannerMapExtension = ".SCF";
constexpr const char* kPrinterMapExtension = ".PCF";
constexpr const char* kDirectSuffix = " (Direct)";
// A device name as the dialog takes it: at most this many characters.
constexpr size_t kDeviceNameLimit = 40;

struct DeviceList {
    std::vector<std::string> names; // as the list shows them
    int selected = -1;              // the entry chosen first, -1 none
};

// Every key of section "SCANNERS" of `ini` whose value names a scanner
// module that exists (the value with ".DLL", ".dll" or ".so", or as it
// is); the one named by value "Scanner" of section "Vistrel Prime" chosen.
DeviceList ScannerList(const std::string& ini);
// The print service's printers, then every key of section "PRINTERS" of
// `ini` whose value plus ".prt" names an existing file, as the key followed
// by " (Direct)".  Chosen: with value "Driver" of section "PRINTLIB" set and
// not "WinDft", the direct printer whose value is that driver up to its
// first "."; otherwise the default printer.
DeviceList PrinterList(const std::string& ini);

// The map file of a chosen device name (empty when there is none):
// scanners their "SCANNERS" value plus ".SCF"; a direct printer its
// "PRINTERS" value plus ".PCF" (each without the value's folder); another printer its name, with the
// characters a file name cannot hold made '_', plus ".PCF".
std::string ScannerMapFile(const std::string& ini, const std::string& name);
std::string PrinterMapFile(const std::string& ini, const std::string& name);

} // namespace vtlut

#endif // VTLUT32_DEVICEMAPS_H

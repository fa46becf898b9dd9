// Fuzz target of the version record reader of the system information
// report: the input is a whole file of the program folder.  Whatever the
// bytes, the probe ends, reads only inside them, calls a non-ELF file no
// module, and gives a version only as text pairs have it (no zero byte).
#include "model/system_report.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ModuleProbe probe = ProbeModuleImage(data, size);
    if (probe.kind == ModuleKind::None && !probe.fileVersion.empty())
        std::abort();
    if (probe.fileVersion.find('\0') != std::string::npos)
        std::abort();
    if (size < 4 || data[0] != 0x7f || data[1] != 'E' || data[2] != 'L' || data[3] != 'F')
        if (probe.kind != ModuleKind::None)
            std::abort();
    return 0;
}

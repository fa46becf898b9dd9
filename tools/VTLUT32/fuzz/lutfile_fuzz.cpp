// LUT files under the fuzzer: whatever the bytes, the directory is read,
// the settings are put into four channel records, the description and the
// tables for another module are taken, and what was read is written again;
// nothing may crash, leak or hang.
#include "lutformat.h"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const vtlut::LutDirectory file(data, size);
    if (!file.ok())
        return 0;
    vtlut::LutFileContents contents;
    contents.description = file.description();
    uint16_t channels = 0;
    file.channelCount(channels);
    contents.channels = channels == 4 ? 4 : 1;
    for (int imageChannels : {1, 4})
        (void)vtlut::LoadLutChannels(file, imageChannels, contents.channel.data(), 64);
    std::array<uint8_t, 768> tables {};
    for (int n : {1, 3})
        (void)vtlut::LutResponse(file, tables.data(), n);
    const auto again = vtlut::EncodeLutFile(contents);
    const vtlut::LutDirectory reread(again.data(), again.size());
    if (!reread.ok())
        __builtin_trap();
    return 0;
}

// The tool on the tool kit: it reaches the main program and declares its
// entries through the kit only.
#include "kit_use.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// No request, recording, macro dispatch or protocol entry of its own.
TEST(CountSizeSources, TalkToTheProgramOnlyThroughTheToolKit)
{
    for (const kit_use::Place& p : kit_use::handWritten(std::string(VTBLOB32_TEST_DATA) + "/../../src"))
        ADD_FAILURE() << p.file << ":" << p.line << ": " << p.what;
}

} // namespace

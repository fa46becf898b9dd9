// Runs macromsg_peer, the other process of the tests that send messages to
// this process's windows as a separate program would.
#pragma once

#include "test_paths.h"

#include <vttest/serving_run.h>

#include <string>

// Runs the peer with the arguments, serving this process's windows meanwhile
// (the peer waits for our answer); its output, or "" after the bound.
inline std::string runPeer(const std::string& arguments, int* status)
{
    return vttest::runServing("'" + testBinaryFolder() + "macromsg_peer' " + arguments, 20, status);
}

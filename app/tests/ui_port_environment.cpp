// The program installs the user interface's port of the model when it
// starts; its parts driven in-process by these tests run with the same port
// in place, so that what the model asks reaches the message boxes.
#include "ui/model_port.h"

#include <gtest/gtest.h>

namespace {

class UiPortEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallUserInterfacePort(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new UiPortEnvironment);

} // namespace

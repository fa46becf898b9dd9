// A tool hears that an image is about to be saved (tool event 2042) in its
// client procedure, with the kind of save and the image's document id,
// before the file library asks for a name.
#include "aoiundo_fixture.h"

#include "vtproto/appmsg.h"
#include "ui/command.h"
#include "ui/fileopen.h"
#include "ui/imagewin.h"
#include "model/menu.h"
#include "test_paths.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "vtfile32.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

class SaveEvent : public ImageWindowFixture {
protected:
    void SetUp() override
    {
        ImageWindowFixture::SetUp();
        RegisterImageDocumentTemplates();
        ASSERT_EQ(InitializeStdFile(frame), 1);
        logPath = testBinaryFolder() + "saveevent-" + std::to_string(getpid()) + ".log";
        std::remove(logPath.c_str());
        setenv("VTTESTTOOL_LOG", logPath.c_str(), 1);
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        unsetenv("VTTESTTOOL_LOG");
        std::remove(logPath.c_str());
        ClearToolEventTable();
        menuItemTable().reset();
        UnloadAllTools();
        ImageWindowFixture::TearDown();
    }
    // Starts the test tool, which registers its client procedure.
    void startTool()
    {
        MenuItemEntry entry;
        entry.module = "vttesttool.dll";
        entry.flags = MIF_KEEP_LOADED;
        entry.number = 3;
        entry.commandId = 471;
        menuItemTable().entries.push_back(entry);
        ExecuteMenuItem(frame, 471, 0);
    }
    std::string log() const
    {
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string logPath;
};

TEST_F(SaveEvent, SaveAsTellsTheToolsBeforeTheNameIsAsked)
{
    startTool();
    ASSERT_NE(log().find("registered slot="), std::string::npos) << log();
    record->docId = 12;
    const std::string path = testBinaryFolder() + "saveevent-" + std::to_string(getpid()) + ".tif";
    std::string logWhenAsked;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        logWhenAsked = log();
        return std::vector<std::string> {path};
    });
    EXPECT_EQ(SaveImageAs(), 0);
    std::remove(path.c_str());
    // Save As writes a copy: wParam 1.
    EXPECT_NE(logWhenAsked.find("event=2042 wParam=1 lParam=12"), std::string::npos) << logWhenAsked;
}

} // namespace

// Fuzz target of the workflow toolbar file reader: the input is a whole
// toolbar file.  A file refused leaves the toolbar that was there exactly as
// it was; a file taken holds only what the limits allow, can be written
// again, and what is written reads back to the same bytes.
#include "ui/toolbar.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkflowToolbarDef toolbar;
    auto held = std::make_unique<CKsToolbarBtnDef>();
    held->label = "held";
    held->width = 90;
    held->height = 30;
    toolbar.AddButton(std::move(held));
    const std::vector<uint8_t> before = toolbar.toBytes();

    if (!toolbar.fromBytes(std::vector<uint8_t>(data, data + size)).empty()) {
        if (toolbar.toBytes() != before || toolbar.buttons.size() != 1 || !toolbar.modified)
            std::abort();
        return 0;
    }
    if (toolbar.modified || toolbar.buttons.size() > kToolbarMaxButtons || toolbar.maxWidth < 60
        || toolbar.totalHeight < 30)
        std::abort();
    for (const auto& b : toolbar.buttons)
        if (b->width < 0 || b->width > kToolbarButtonMaxExtent || b->height < 0 || b->height > kToolbarButtonMaxExtent
            || b->initialWidth < 0 || b->initialWidth > kToolbarButtonMaxExtent)
            std::abort();
    // Two-byte characters grow when written as UTF-8; a file of half the
    // limit always fits.
    if (size < kToolbarFileMaxBytes / 2 && !toolbar.unwritableReason().empty())
        std::abort();
    const std::vector<uint8_t> written = toolbar.toBytes();
    WorkflowToolbarDef again;
    if (!again.fromBytes(written).empty() || again.toBytes() != written)
        std::abort();
    return 0;
}

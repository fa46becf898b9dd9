// The request record's layout and the helpers every source uses.
#include "vtchrt/chartsource.h"

#include <gtest/gtest.h>

#include <string>

TEST(ChartProtocol, TextAnswersAreCutTo259CharactersAndEndInNul)
{
    ChartRequestBlock block;
    ChartPresetRequest(block, 3, CHRT_BLOCKS_LAST, true, false);
    const std::string longName(300, 'a');
    ChartCopyText(&block.request, longName.c_str());
    EXPECT_EQ(std::string(ChartRequestText(&block.request)), std::string(259, 'a'));
    EXPECT_EQ(ChartRequestList(&block.request), nullptr);
    EXPECT_EQ(block.request.value, 1.23e-12);
    EXPECT_EQ(block.request.part, -1);
}

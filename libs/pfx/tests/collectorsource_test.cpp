// The kit's data collector items: code, number and variants as given, the
// label and name cut to their 63 bytes and a zero; a value's status set
// where the collector asked for statuses and nothing written where not.
#include "kspfx/collectorsource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CollectorSource, AnItemHoldsWhatItWasGivenItsTextsCutToTheirFields)
{
    static const char kVariants[] = "最小\0最大\0";
    const std::string longName(100, 'n');
    const DataCollectorMeasDesc d = pfx::collectorItem(7, -3, "測定ﾌﾚｰﾑ", longName, kVariants);
    EXPECT_EQ(d.code, 7);
    EXPECT_EQ(d.param, -3);
    EXPECT_STREQ(d.label, "測定ﾌﾚｰﾑ");
    EXPECT_EQ(std::string(d.name), std::string(63, 'n'));
    EXPECT_EQ(d.subLabels, kVariants);

    const DataCollectorMeasDesc plain = pfx::collectorItem(0, 0, std::string(63, 'l'), "Count");
    EXPECT_EQ(std::string(plain.label), std::string(63, 'l'));
    EXPECT_STREQ(plain.name, "Count");
    EXPECT_EQ(plain.subLabels, nullptr);
}

TEST(CollectorSource, StatusesAreSetOnlyWhereTheCollectorAsked)
{
    int16_t status[3] = {-1, -1, -1};
    DataCollectorRequest r {};
    r.status = status;
    pfx::setValueStatus(r, 0, false);
    pfx::setValueStatus(r, 2, true);
    EXPECT_EQ(status[0], ValueValid);
    EXPECT_EQ(status[1], -1);
    EXPECT_EQ(status[2], ValueMissing);

    DataCollectorRequest none {};
    pfx::setValueStatus(none, 0, true); // no statuses asked for: nothing written
    EXPECT_EQ(none.status, nullptr);
}

} // namespace

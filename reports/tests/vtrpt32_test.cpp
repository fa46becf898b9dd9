#include "vtrpt32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A descriptor with room for n items.
struct Descriptor {
    explicit Descriptor(int n)
        : bytes(sizeof(RptObjectDesc) + sizeof(RptItem) * (n > 0 ? n - 1 : 0))
    {
        desc()->itemCount = n;
    }
    RptObjectDesc* desc() { return reinterpret_cast<RptObjectDesc*>(bytes.data()); }
    void item(int i, const char* name, LONG kind)
    {
        std::strcpy(desc()->items[i].name, name);
        desc()->items[i].kind = kind;
    }
    std::vector<char> bytes;
};

HGLOBAL echoHandler(const RptRequest* request, LONG_PTR userData)
{
    return reinterpret_cast<HGLOBAL>(userData + request->code);
}

TEST(ReportRegistryTest, RegistersImageObjectAndAnswersThroughItsHandler)
{
    Descriptor d(2);
    d.item(0, "Image", RPT_KIND_PICTURE);
    d.item(1, "Image Overlay", RPT_KIND_PICTURE);
    const LONG object = RegisterRptObject(d.desc());
    ASSERT_GT(object, 0);
    EXPECT_EQ(RptObjectCount(), 1);

    RptRequest request {1, 2, "Image"};
    EXPECT_EQ(RptQueryObject(object, &request), nullptr); // no handler yet
    EXPECT_EQ(RegisterRptObjectHandler(object, echoHandler, 100, 0, 0), 0);
    EXPECT_EQ(RptQueryObject(object, &request), reinterpret_cast<HGLOBAL>(101));
    EXPECT_EQ(RegisterRptObjectHandler(object, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(RptQueryObject(object, &request), nullptr);

    EXPECT_EQ(UnregisterRptObject(object), 0);
    EXPECT_EQ(UnregisterRptObject(object), RPT_NOT_REGISTERED);
    EXPECT_EQ(RegisterRptObjectHandler(object, echoHandler, 0, 0, 0), RPT_NOT_REGISTERED);
    EXPECT_EQ(RptObjectCount(), 0);
}

TEST(ReportRegistryTest, BadDescriptorsAreRefused)
{
    EXPECT_EQ(RegisterRptObject(nullptr), RPT_BAD_DESCRIPTOR);
    Descriptor none(0);
    EXPECT_EQ(RegisterRptObject(none.desc()), RPT_BAD_DESCRIPTOR);
    Descriptor badKind(2);
    badKind.item(0, "Image", RPT_KIND_PICTURE);
    badKind.item(1, "Other", 7);
    EXPECT_EQ(RegisterRptObject(badKind.desc()), RPT_BAD_DESCRIPTOR);
    Descriptor noName(1);
    noName.item(0, "", RPT_KIND_TABLE);
    EXPECT_EQ(RegisterRptObject(noName.desc()), RPT_BAD_DESCRIPTOR);
    EXPECT_EQ(RptObjectCount(), 0);
    EXPECT_EQ(UnregisterRptObject(12345), RPT_NOT_REGISTERED);
}

TEST(ReportRegistryTest, HandlesAreDistinctAndAppsListed)
{
    Descriptor d(1);
    d.item(0, "Output Text", RPT_KIND_TABLE);
    const LONG a = RegisterRptObject(d.desc());
    const LONG b = RegisterRptObject(d.desc());
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(UnregisterRptObject(a), 0);
    EXPECT_EQ(UnregisterRptObject(b), 0);

    HWND w = vtHandleFromId<HWND>(77);
    RptRegisterApp(w);
    RptRegisterApp(w);
    EXPECT_EQ(RptAppCount(), 1);
    RptUnregisterApp(w);
    EXPECT_EQ(RptAppCount(), 0);
    EXPECT_EQ(RptShow(), RPT_NOT_AVAILABLE);
}

} // namespace

// The four operations every own-format reader exports, called without the
// request, path or record they need: each answers as formats.h says for a
// file it cannot read (the load a negative status, the information 0, the
// preview a negative value, the multi-frame test 0) and touches nothing.
#include "formats.h"

#include <gtest/gtest.h>

#include <cstring>

namespace reader_entries_test {

struct Reader {
    const char* name;
    vtfmt::LoadFn load;
    vtfmt::InfoFn info;
    vtfmt::PreviewFn preview;
    vtfmt::MultiFrameFn multiFrame;
};

#define VT_READER(Name)                                                                                                \
    Reader                                                                                                             \
    {                                                                                                                  \
#Name, Load##Name##File, Get##Name##FileInfo, Load##Name##Preview, Is##Name##MultiFrame                        \
    }

const Reader kReaders[] = {VT_READER(Avi), VT_READER(Fits), VT_READER(Jp2), VT_READER(AutoQuant),
    VT_READER(AutoQuantHdr), VT_READER(BioRadPic), VT_READER(DeltaVision), VT_READER(FujiInf), VT_READER(Dm3),
    VT_READER(Ics), VT_READER(LeicaLei), VT_READER(Tim), VT_READER(Qed), VT_READER(OlympusOif)};

#undef VT_READER

class ReaderEntries : public testing::TestWithParam<Reader> { };

TEST_P(ReaderEntries, AMissingRequestPathOrRecordReadsNothing)
{
    const Reader& r = GetParam();
    EXPECT_LT(r.load(nullptr, nullptr, -1, nullptr), 0) << "load without a request";
    ImageInfoRecord info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(r.info(nullptr, nullptr, &info), 0) << "information without a path";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&info);
    for (size_t i = 0; i < sizeof info; ++i)
        ASSERT_EQ(bytes[i], 0x5A) << "the record was written at byte " << i;
    EXPECT_EQ(r.info(nullptr, "/nonexistent/cells.dat", nullptr), 0) << "information without a record";
    EXPECT_LT(r.preview(nullptr, nullptr, nullptr, 0, 0, 64, 48), 0) << "preview without a path";
    EXPECT_EQ(r.multiFrame(nullptr), 0) << "multi-frame test without a path";
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ReaderEntries, testing::ValuesIn(kReaders),
    [](const testing::TestParamInfo<Reader>& i) { return std::string(i.param.name); });

} // namespace reader_entries_test

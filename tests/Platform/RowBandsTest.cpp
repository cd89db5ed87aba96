/*
 * Checks how RowBands::run splits an image's rows among calls of a function. The table test counts
 * visits to every row and inspects the band sizes, and the second test makes one band fail.
 */
#include "Platform/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace Tessary;

namespace {

struct Case
{
    const char *name;
    qint64 width;
    int height;
    int rowsPerBand;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class RowBandsTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(RowBandsTest, CoversEveryRowOnceInWholeBands)
{
    const Case c = GetParam();
    // Bands may run at the same time, so the counters are atomic and the list of bands has a
    // mutex.
    std::vector<std::atomic<int>> visits(static_cast<size_t>(std::max(0, c.height)));
    std::mutex mutex;
    std::vector<std::pair<int, int>> bands;
    EXPECT_TRUE(RowBands::run(c.width, c.height, c.rowsPerBand, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            ++visits[static_cast<size_t>(y)];
        const std::lock_guard lock(mutex);
        bands.emplace_back(first, end);
        return true;
    }));
    for (size_t y = 0; y < visits.size(); ++y)
        ASSERT_EQ(visits[y], 1) << "row " << y;
    // Below the threshold a single call must cover all rows; from there on rowsPerBand is the
    // upper limit.
    const bool small = c.width * c.height < RowBands::parallelFromPixels;
    for (const auto &[first, end] : bands)
        EXPECT_TRUE(small ? end - first == c.height : end - first <= c.rowsPerBand);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RowBandsTest,
                         ::testing::Values(Case{"SmallImageInOneCall", 100, 100, 8},
                                           Case{"LargeImageOddHeight", 4000, 1001, 64},
                                           Case{"OneRowWide", 2000000, 1, 64}, Case{"NoRows", 4000, 0, 64}),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(RowBandsFailureTest, OneFailingBandFailsTheRunAndTheOthersStillRun)
{
    std::atomic<int> calls = 0;
    // 1000 rows in bands of 100 make 10 calls, starting at 0, 100 and so on. The one starting at
    // 500 fails, yet all 10 must be counted.
    EXPECT_FALSE(RowBands::run(4000, 1000, 100, [&calls](int first, int) {
        ++calls;
        return first != 500;
    }));
    EXPECT_EQ(calls, 10);
}

} // namespace

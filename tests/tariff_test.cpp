// The tariff: the first hour and each further hour, at the edges of the
// hours there are.
#include "tariff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct TariffCase {
  warnet::Hours hours;
  warnet::Rupiah firstHour;
  warnet::Rupiah furtherHours;
  // Written out in each row, not added up here, so a wrong sum in the bill shows: 3 hours give
  // 3500 + 2 * 3000 = 9500.
  warnet::Rupiah total;
};

TEST(tariff, charges_the_first_hour_and_each_further_hour) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  // Taking one from this value overflows 32 bits, so its row covers the subtraction as well as the
  // one-hour minimum.
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  const TariffCase cases[] = {
      {kLeast, 3500, 0, 3500},
      {-5, 3500, 0, 3500},
      {0, 3500, 0, 3500},
      {1, 3500, 0, 3500},
      {2, 3500, 3000, 6500},
      {3, 3500, 6000, 9500},
      {10, 3500, 27000, 30500},
      {715827, 3500, 2147478000, 2147481500},
      // Past here a 32-bit total would wrap; the bill must stay exact.
      {715828, 3500, 2147481000, 2147484500},
      {715829, 3500, 2147484000, 2147487500},
      {kMost, 3500, 6442450938000, 6442450941500},
  };
  for (const TariffCase& c : cases) {
    // Puts the row's hours into a failure message, as the rows share the same three expectations.
    SCOPED_TRACE(c.hours);
    const warnet::ChargeBreakdown bill = warnet::chargeFor(c.hours);
    EXPECT_EQ(bill.firstHour, c.firstHour);
    EXPECT_EQ(bill.furtherHours, c.furtherHours);
    EXPECT_EQ(bill.total, c.total);
  }
}

}  // namespace

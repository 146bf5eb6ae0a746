// The café's tariff: what a customer owes for the hours a computer was used.
#pragma once

#include <cstdint>

namespace warnet {

// Amounts are whole rupiah in 64 bits, so that every number of hours the
// answer can hold gives the exact bill instead of a wrapped one.
using Rupiah = std::int64_t;
using Hours = std::int32_t;

inline constexpr Rupiah kFirstHourCharge = 3500;
inline constexpr Rupiah kFurtherHourRate = 3000;

struct ChargeBreakdown {
  Rupiah firstHour;
  Rupiah furtherHours;
  Rupiah total;
};

// The first hour is always charged, even for 0 or negative hours;
// each hour after the first costs the further-hour rate.
ChargeBreakdown chargeFor(Hours hours);

}  // namespace warnet

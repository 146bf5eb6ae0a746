// What a customer owes: the first hour's charge and the further hours'.
#include "tariff.h"

namespace warnet {

ChargeBreakdown chargeFor(Hours hours) {
  const Rupiah furtherHours = hours > 1 ? (static_cast<Rupiah>(hours) - 1) * kFurtherHourRate : 0;
  return {kFirstHourCharge, furtherHours, kFirstHourCharge + furtherHours};
}

}  // namespace warnet

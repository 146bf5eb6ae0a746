// biaya-warnet: works out what one customer of the internet café owes.
//
// The operator answers three questions (the computer's number, the user's
// name and the hours of use); the program clears the screen, shows the
// charge for the first hour, for the further hours and the total in rupiah,
// and waits for one key. One customer a run.
#include <cstdint>
#include <string_view>

#include "console.h"
#include "line_source.h"
#include "output.h"
#include "readers.h"
#include "standard_streams.h"
#include "tariff.h"

namespace {

using warnet::Output;

constexpr std::string_view kRuleLine = "\t\t===============================\t";
constexpr std::string_view kTitleLine = "\t\tPROGRAM MENGHITUNG BIAYA WARNET\t";
constexpr std::string_view kComputerNumberPrompt = "Nama Urut Komputer: \t\t   ";
constexpr std::string_view kUserNamePrompt = "Nama Pengguna:\t\t\t   ";
constexpr std::string_view kHoursPrompt = "Lama Pemakaian Komputer (Per Jam): ";
constexpr std::string_view kFirstHourLabel = "1 Jam Pertama  \t\t  Rp.";
constexpr std::string_view kFurtherHoursLabel = "Jam Berikutnya \t\t  Rp.";
constexpr std::string_view kTotalLabel = "Total yang harus dibayar: Rp.";
constexpr std::string_view kBeforeKeyWait = "\n\n";

// The rules above and below the title are exactly as long as the title.
static_assert(kRuleLine.size() == kTitleLine.size());
static_assert(kRuleLine.find_first_not_of("\t=") == std::string_view::npos);

void showBanner(Output& out) {
  out.text(kRuleLine);
  out.lineBreak();
  out.text(kTitleLine);
  out.lineBreak();
  out.text(kRuleLine);
  out.lineBreak();
  out.lineBreak();
}

void showAmountLine(Output& out, std::string_view label, warnet::Rupiah amount) {
  out.text(label);
  out.amount(amount);
  out.lineBreak();
}

void showBill(Output& out, const warnet::ChargeBreakdown& bill) {
  showAmountLine(out, kFirstHourLabel, bill.firstHour);
  showAmountLine(out, kFurtherHoursLabel, bill.furtherHours);
  showAmountLine(out, kTotalLabel, bill.total);
}

}  // namespace

int main() {
  warnet::prepareStandardStreams();
  warnet::StandardOutputSink sink;
  Output out(sink, warnet::standardOutputIsCharacterDevice() ? Output::Mode::immediate
                                                             : Output::Mode::held);
  warnet::StandardInput standardInput;
  // Static, as its buffers are large: the run must fit a small stack.
  static warnet::LineSource input(standardInput);
  warnet::NumberReader numbers(input, out);
  warnet::LineReader lines(input);

  // An answer that cannot be read leaves these as they start, so a failed
  // hours answer bills the minimum rather than an arbitrary value.
  std::int32_t computerNumber = 0;
  char userName[warnet::kNameCapacity] = {};
  warnet::Hours hours = 0;

  showBanner(out);
  out.text(kComputerNumberPrompt);
  numbers.readNumber(computerNumber);
  out.text(kUserNamePrompt);
  lines.readLine(userName);
  out.text(kHoursPrompt);
  numbers.readNumber(hours);
  input.finishLastLine();
  warnet::StandardInput::giveBack(input.readAhead());

  const warnet::ChargeBreakdown bill = warnet::chargeFor(hours);
  out.flush();
  warnet::console::clearScreen();
  showBill(out, bill);
  out.text(kBeforeKeyWait);
  out.flush();
  warnet::console::waitForKey();
  return 0;
}

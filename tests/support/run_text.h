// The program's texts (run_text.txt) and the bill table (bill_cases.txt),
// as support/texts.pl read them at build time, and the views of them that
// the tests compare a run with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace warnet_test {

// The amounts of a bill, as the program prints them.
struct Amounts {
  std::string first;
  std::string further;
  std::string total;
};

// One of the program's texts, by its name in run_text.txt.
const std::string& runText(std::string_view name);

// `text` as a terminal is sent it: every line feed as CR LF.
std::string onTerminal(std::string_view text);

// The answers typed at a terminal and what the program sends it up to the
// bill: the banner, each prompt followed by the echo of its answer and
// its Enter.
std::string typedAtTerminal(const std::string& computer, const std::string& user,
                            const std::string& hours);

// A row of bill_cases.txt, with the texts a run of it is held against,
// which support/texts.pl puts together from the program's texts.
struct BillCase {
  std::string what;
  std::string answers;
  Amounts amounts;
  // The bill's three lines and the two empty lines after it.
  std::string bill;
  // Everything standard output holds after a run that is not on a
  // terminal: the banner, the three prompts run together (nothing typed is
  // echoed to it), then the bill.
  std::string output;
};

// Every row of bill_cases.txt, which the Windows tests run too.
const std::vector<BillCase>& billCases();
// The row of bill_cases.txt named `what`; throws std::out_of_range when
// there is none, which fails the test that asked.
const BillCase& billCase(std::string_view what);

}  // namespace warnet_test

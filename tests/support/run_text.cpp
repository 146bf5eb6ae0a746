// The program's texts and the bill table as the build wrote them
// (run_text.h).
#include "run_text.h"

#include <fstream>
#include <map>
#include <stdexcept>

namespace warnet_test {

namespace {

// The fields of a table as support/texts.pl writes them, each ended by a
// zero byte.
std::vector<std::string> fieldsOf(const char* path) {
  std::ifstream table(path, std::ios::binary);
  if (!table) {
    throw std::runtime_error(std::string("cannot read ") + path);
  }
  std::vector<std::string> fields;
  // Splitting at zero bytes keeps newlines inside a field, and two zero bytes in a row give an
  // empty field.
  for (std::string field; std::getline(table, field, '\0');) {
    fields.push_back(field);
  }
  return fields;
}

// std::less<> lets runText look up a string_view without building a string.
const std::map<std::string, std::string, std::less<>>& texts() {
  static const auto all = [] {
    const std::vector<std::string> fields = fieldsOf(BIAYA_RUN_TEXT_FIELDS);
    std::map<std::string, std::string, std::less<>> byName;
    // Fields come in pairs, name then text. With 5 fields, i takes 0 and 2, and the unpaired last
    // one is left out; a repeated name keeps its last text.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
      byName[fields[i]] = fields[i + 1];
    }
    return byName;
  }();
  return all;
}

}  // namespace

const std::string& runText(std::string_view name) {
  const auto found = texts().find(name);
  if (found == texts().end()) {
    throw std::out_of_range("no text named " + std::string(name) + " in run_text.txt");
  }
  // The map is built once and never changed, so the reference stays valid until the process exits.
  return found->second;
}

std::string onTerminal(std::string_view text) {
  std::string sent;
  for (const char c : text) {
    // A terminal's usual output processing sends a newline as carriage return and newline: "a\nb"
    // becomes "a\r\nb".
    if (c == '\n') {
      sent += '\r';
    }
    sent += c;
  }
  return sent;
}

std::string typedAtTerminal(const std::string& computer, const std::string& user,
                            const std::string& hours) {
  // Holds the echoed answers as well as the prompts, in the order they appear on the screen.
  return onTerminal(runText("banner") + runText("computer_prompt") + computer + "\n" +
                    runText("user_prompt") + user + "\n" + runText("hours_prompt") + hours + "\n");
}

const std::vector<BillCase>& billCases() {
  static const auto all = [] {
    const std::vector<std::string> fields = fieldsOf(BIAYA_BILL_CASES_FIELDS);
    std::vector<BillCase> cases;
    // Seven fields make one case: 14 fields give cases at 0 and 7, and an incomplete last group is
    // dropped.
    for (std::size_t i = 0; i + 6 < fields.size(); i += 7) {
      cases.push_back({fields[i],
                       fields[i + 1],
                       {fields[i + 2], fields[i + 3], fields[i + 4]},
                       fields[i + 5],
                       fields[i + 6]});
    }
    return cases;
  }();
  return all;
}

const BillCase& billCase(std::string_view what) {
  // The first case with the name wins, and an unknown name throws.
  for (const BillCase& c : billCases()) {
    if (c.what == what) {
      return c;
    }
  }
  throw std::out_of_range("no bill case named " + std::string(what));
}

}  // namespace warnet_test

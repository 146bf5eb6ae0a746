// The dialogue's standard output: what is held back, and when it goes out.
#include "output.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace warnet {

void Output::text(std::string_view text) {
  if (mode_ == Mode::immediate) {
    send(text);
    return;
  }
  // heldSize_ never exceeds the capacity, so the subtraction cannot wrap; with 1000 bytes held, a
  // piece of 30 exceeds the 24 left and flushes first.
  if (text.size() > kHeldCapacity - heldSize_) {
    flush();
  }
  if (text.size() > kHeldCapacity) {
    send(text);
    return;
  }
  std::memcpy(held_ + heldSize_, text.data(), text.size());
  heldSize_ += text.size();
}

void Output::amount(std::int64_t value) {
  // digits10 is 18, giving 20 characters: room for 19 digits and a minus sign, the longest value.
  char digits[std::numeric_limits<std::int64_t>::digits10 + 2];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void Output::lineBreak() {
  text("\n");
  flush();
}

void Output::flush() {
  const std::string_view pending(held_, heldSize_);
  heldSize_ = 0;
  send(pending);
}

void Output::send(std::string_view text) {
  // In immediate mode nothing is held, so flush() brings empty text here and the sink is not
  // called.
  if (!broken_ && !text.empty() && !sink_.write(text)) {
    broken_ = true;
  }
}

}  // namespace warnet

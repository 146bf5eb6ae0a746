// Which bytes make up one key press on a terminal. A key can send several
// bytes (an arrow sends ESC [ A, a letter with an accent two bytes of UTF-8);
// the key wait takes them all, so that none is left over for the shell.
#pragma once

#include <cstddef>
#include <span>

namespace warnet {

// The longest key the key wait takes; anything longer is cut there.
inline constexpr std::size_t kMaxKeyBytes = 32;

// Whether `bytes` so far form a whole key, or more of it is still to come.
bool isWholeKey(std::span<const unsigned char> bytes);

// Whether the key wait should read another byte of the key: it is not whole
// yet and not as long as the longest key taken.
bool wantsMoreOfKey(std::span<const unsigned char> bytes);

}  // namespace warnet

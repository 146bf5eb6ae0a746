// The key wait's reading of one key: how many bytes a key takes, for
// characters, control sequences and broken or endless input.
#include "key_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Whether the first `size` bytes of `bytes` (all of them, unless told) are a
// whole key. A beginning is a span of the whole key, as the key wait hands
// it over, so a check that reads past its span sees the key's next byte.
bool whole(const std::string& bytes, std::size_t size = std::string::npos) {
  return warnet::isWholeKey(std::span(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      std::min(size, bytes.size())));
}

// Every key: each of its beginnings is not whole, the key itself is.
TEST(key_sequence, takes_each_key_whole_and_no_more) {
  const std::string keys[] = {
      "a",
      "\r",
      "\x03",          // Ctrl+C, a plain key during the wait
      "\x7f",          // Backspace
      "\x1b[A",        // Up
      "\x1b[1;5C",     // Ctrl+Right
      "\x1b[15~",      // F5
      "\x1b[[A",       // F1 on the Linux console
      "\x1bOP",        // F1
      "\x1bx",         // Alt+x
      "\x1b\x1b[A",    // Alt+Up
      "\xc3\xa9",      // é in UTF-8
      "\xe2\x82\xac",  // €
      "\xf0\x9f\x98\x80",
  };
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    for (std::size_t size = 0; size < key.size(); ++size) {
      EXPECT_FALSE(whole(key, size)) << "cut after " << size << " bytes";
    }
    EXPECT_TRUE(whole(key));
  }
}

// Each class of UTF-8 lead byte at both of its ends: the length it
// announces, and a byte that is never a lead ending the key at once.
TEST(key_sequence, takes_as_many_bytes_as_the_lead_byte_announces) {
  const std::pair<unsigned char, std::size_t> leads[] = {
      {0xbf, 1}, {0xc0, 2}, {0xc1, 2}, {0xc2, 2}, {0xdf, 2},
      {0xe0, 3}, {0xef, 3}, {0xf0, 4}, {0xf7, 4}, {0xf8, 1},
  };
  for (const auto& [lead, length] : leads) {
    SCOPED_TRACE(static_cast<int>(lead));
    std::string key(1, static_cast<char>(lead));
    key.append(length - 1, '\x80');
    for (std::size_t size = 1; size < length; ++size) {
      EXPECT_FALSE(whole(key, size)) << "cut after " << size << " bytes";
    }
    EXPECT_TRUE(whole(key));
  }
}

TEST(key_sequence, cuts_a_key_that_never_ends_at_the_longest_key_taken) {
  const std::string endless = "\x1b[" + std::string(100, '1');
  const auto wantsMore = [&](std::size_t size) {
    return warnet::wantsMoreOfKey(
        std::span(reinterpret_cast<const unsigned char*>(endless.data()), size));
  };
  EXPECT_TRUE(wantsMore(31));
  EXPECT_FALSE(wantsMore(32));
  EXPECT_FALSE(warnet::wantsMoreOfKey(std::span(reinterpret_cast<const unsigned char*>("a"), 1)));
}

// A lead byte followed by a byte that cannot continue it: the key ends
// with that byte, and what follows is left for the shell.
TEST(key_sequence, ends_a_broken_character_where_it_breaks) {
  const std::string broken[] = {
      "\xc3"
      "a",
      "\xe2"
      "a",  // of "\xe2ab", the "b" is left
      "\xe2\x82"
      "a",
      "\xf0"
      "a",
      "\xf0\x9f\x98"
      "a",
      "\x80",
      "\xff",
  };
  for (const std::string& key : broken) {
    SCOPED_TRACE(testing::PrintToString(key));
    for (std::size_t size = 1; size < key.size(); ++size) {
      EXPECT_FALSE(whole(key, size)) << "cut after " << size << " bytes";
    }
    EXPECT_TRUE(whole(key));
  }
}

// ECMA-48: the final byte of a control sequence is 0x40 to 0x7e; the bytes
// just outside do not end it.
TEST(key_sequence, ends_a_control_sequence_at_its_first_final_byte) {
  EXPECT_TRUE(whole("\x1b[@"));
  EXPECT_TRUE(whole("\x1b[~"));
  EXPECT_TRUE(whole("\x1b[2@"));
  EXPECT_FALSE(whole("\x1b[?"));
  EXPECT_FALSE(whole("\x1b[\x7f"));
  EXPECT_FALSE(whole("\x1b[?25"));
}

}  // namespace

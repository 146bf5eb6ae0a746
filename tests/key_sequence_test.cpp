#include "key_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool whole(const std::string& bytes) {
  return warnet::isWholeKey(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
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
      EXPECT_FALSE(whole(key.substr(0, size))) << "cut after " << size << " bytes";
    }
    EXPECT_TRUE(whole(key));
  }
}

TEST(key_sequence, ends_a_broken_character_where_it_breaks) {
  EXPECT_TRUE(
      whole("\xc3"
            "a"));
  EXPECT_TRUE(whole("\x80"));
  EXPECT_TRUE(whole("\xff"));
}

}  // namespace

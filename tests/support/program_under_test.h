// The program under test, as built alongside the end-to-end tests, and the
// command that starts it: the program itself, or for a build of another
// machine the emulator CMake runs the tests with, given the program.
#pragma once

#include <string>
#include <vector>

namespace warnet_test {

inline std::vector<std::string> programCommand() {
  return {BIAYA_EMULATOR_WORDS BIAYA_WARNET_PATH};
}

// Whether the program runs under the emulator, whose words come before
// its path.
inline bool underEmulator() { return programCommand().size() > 1; }

}  // namespace warnet_test

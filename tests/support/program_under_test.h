// The program under test, as built alongside the end-to-end tests.
#pragma once

#include <string>

namespace warnet_test {

inline std::string programPath() { return BIAYA_WARNET_PATH; }

}  // namespace warnet_test

# The tariff's figures, for what is written around the program (the manual
# page, the counter's text, the package checks, the benchmark's yardstick).
# Their one home is src/tariff.h, which the program is compiled from; they
# are read from it here, once, and the compiler holds what was read against
# the program's own figures (tariff_as_read.cpp), so that no text quotes a
# tariff the program does not charge.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/tariff.h tariff_lines REGEX "k(FirstHourCharge|FurtherHourRate) = ")
string(REGEX REPLACE ".*kFirstHourCharge = ([0-9]+).*" "\\1" BIAYA_FIRST_HOUR_CHARGE "${tariff_lines}")
string(REGEX REPLACE ".*kFurtherHourRate = ([0-9]+).*" "\\1" BIAYA_FURTHER_HOUR_RATE "${tariff_lines}")
if(NOT BIAYA_FIRST_HOUR_CHARGE MATCHES "^[0-9]+$" OR NOT BIAYA_FURTHER_HOUR_RATE MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The tariff's figures were not found in src/tariff.h")
endif()
# The bill of three hours, which the manual page shows.
math(EXPR BIAYA_TWO_FURTHER_HOURS "2 * ${BIAYA_FURTHER_HOUR_RATE}")
math(EXPR BIAYA_THREE_HOURS "${BIAYA_FIRST_HOUR_CHARGE} + ${BIAYA_TWO_FURTHER_HOURS}")

# For C code beside the program (the yardstick): the figures as macros.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tariff_figures.h CONTENT [[
/* The tariff's figures as the build read them from src/tariff.h. */
#define BIAYA_FIRST_HOUR_CHARGE @BIAYA_FIRST_HOUR_CHARGE@
#define BIAYA_FURTHER_HOUR_RATE @BIAYA_FURTHER_HOUR_RATE@
]] @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tariff_as_read.cpp CONTENT [[
// What the build read from src/tariff.h, held against the program's figures.
#include "tariff.h"
#include "tariff_figures.h"

static_assert(warnet::kFirstHourCharge == BIAYA_FIRST_HOUR_CHARGE);
static_assert(warnet::kFurtherHourRate == BIAYA_FURTHER_HOUR_RATE);
]] @ONLY)
add_library(tariff_as_read OBJECT ${CMAKE_BINARY_DIR}/tariff_as_read.cpp)
target_link_libraries(tariff_as_read PRIVATE portable)
target_include_directories(tariff_as_read PRIVATE ${CMAKE_BINARY_DIR})

# Tests of the Windows build, run under Wine: the unit tests (above) and
# end-to-end tests of biaya-warnet.exe through pipes and files and in a
# console that tmux shows. Included from tests/CMakeLists.txt.
set(windows_tests ${CMAKE_CURRENT_SOURCE_DIR}/windows)
# Each test's script, and the Wine processes it starts, without address
# randomization (wine_without_randomization, tests/CMakeLists.txt).
set(wine_script ${wine_without_randomization} bash)

# Stays on Wine's desktop while the tests run.
add_executable(desktop_keeper windows/desktop_keeper.cpp)
add_test(NAME wine.prepare_prefix
  COMMAND ${wine_without_randomization} sh ${windows_tests}/wine-prefix.sh start ${wine_prefix} $<TARGET_FILE:desktop_keeper>)
add_test(NAME wine.stop_server COMMAND sh ${windows_tests}/wine-prefix.sh stop ${wine_prefix})
set_tests_properties(wine.prepare_prefix PROPERTIES FIXTURES_SETUP wine SKIP_RETURN_CODE 77)
set_tests_properties(wine.stop_server PROPERTIES FIXTURES_CLEANUP wine SKIP_RETURN_CODE 77)

# Looks at the console layer from inside the console: injected input events,
# the screen buffer's cells, the input mode.
add_executable(console_probe windows/console_probe.cpp)
target_link_libraries(console_probe PRIVATE platform)
target_include_directories(console_probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# Starts a program as a launcher that hides its window does.
add_executable(no_window_launcher windows/no_window_launcher.cpp)
# Runs a program with its standard input or output on a pipe that is
# awkward to use: non-blocking and written or read slowly, or connected late.
add_executable(pipe_probe windows/pipe_probe.cpp)
target_include_directories(pipe_probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# Reads a program's version information as Windows shows it.
add_executable(version_probe windows/version_probe.cpp)
target_link_libraries(version_probe PRIVATE version)
# Reads the texts of the windows a program shows.
add_executable(window_text_probe windows/window_text_probe.cpp)
# Goes through an installer's pages, as far as its question and beyond.
add_executable(installer_driver windows/installer_driver.cpp)

add_test(NAME windows.bill_from_redirected_answers
  COMMAND ${wine_script} ${windows_tests}/pipe_test.sh $<TARGET_FILE:biaya-warnet>
          $<TARGET_FILE:pipe_probe>)
add_test(NAME windows.console_screen
  COMMAND ${wine_script} ${windows_tests}/console_test.sh $<TARGET_FILE:biaya-warnet> $<TARGET_FILE:console_probe>)
# Alone: on two cores, Wine's console beside the other tests' Wine
# processes was seen to fall behind the test's bounded waits.
set_tests_properties(windows.console_screen PROPERTIES RUN_SERIAL TRUE)
add_test(NAME windows.no_window_no_wait
  COMMAND ${wine_script} ${windows_tests}/no_window_test.sh $<TARGET_FILE:biaya-warnet>
          $<TARGET_FILE:no_window_launcher>)
set_tests_properties(windows.bill_from_redirected_answers windows.console_screen
  windows.no_window_no_wait PROPERTIES LABELS end_to_end)

# What the counter's owner is given, and what Windows it needs.
add_test(NAME windows.zip_for_the_counter
  COMMAND ${wine_script} ${windows_tests}/package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          $<TARGET_FILE:version_probe> ${CMAKE_OBJDUMP} ${PROJECT_SOURCE_DIR}/README.md)
add_test(NAME windows.installer_round_trip
  COMMAND ${wine_script} ${windows_tests}/installer_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          ${PROJECT_SOURCE_DIR}/README.md)
# It installs into and uninstalls from the prefix the other tests run in:
# alone, so that their programs never start while its registry keys and
# files come and go.
set_tests_properties(windows.installer_round_trip PROPERTIES RUN_SERIAL TRUE)
# The installer's and the uninstaller's pages in the user's language: in a
# prefix of its own, beside the other tests.
add_test(NAME windows.installer_speaks_the_users_language
  COMMAND ${wine_script} ${windows_tests}/installer_language_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          $<TARGET_FILE:window_text_probe>)
# The installer at a counter: the program running there, and folders that
# cannot be used; it makes the installer of the next version too (the
# program alone, seconds). Alone, as the round trip above.
add_test(NAME windows.installer_at_a_counter
  COMMAND ${wine_script} ${windows_tests}/counter_installer_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          ${PROJECT_SOURCE_DIR} $<TARGET_FILE:version_probe>)
set_tests_properties(windows.installer_at_a_counter PROPERTIES RUN_SERIAL TRUE)
# Two installers at once, the first one's pages gone through, the second
# in the 64-bit build's tests the 32-bit one (the program alone, seconds):
# in a prefix of its own, whose windows need no X server, beside the other
# tests.
add_test(NAME windows.installers_one_at_a_time
  COMMAND ${wine_script} ${windows_tests}/one_at_a_time_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          $<TARGET_FILE:installer_driver> ${PROJECT_SOURCE_DIR})
# A prefix of Wine's holds over a gigabyte (its DLLs copied in): the two
# tests that make one of their own take turns, so that a suite holds at
# most two prefixes at once, and two suites side by side fit in the memory
# CI gives them.
set_tests_properties(windows.installer_speaks_the_users_language windows.installers_one_at_a_time
  PROPERTIES RESOURCE_LOCK wine_prefix_of_its_own)
# The two installers, one over the other, on 64-bit Windows: in the 64-bit
# build's tests, which make the 32-bit installer too (the program alone,
# seconds). Alone, as the round trip above.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_test(NAME windows.installers_one_product
    COMMAND ${wine_script} ${windows_tests}/one_product_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
            ${PROJECT_SOURCE_DIR})
  set_tests_properties(windows.installers_one_product PROPERTIES RUN_SERIAL TRUE)
endif()
add_test(NAME windows.imports_nothing_listed_as_newer_than_windows_7
  COMMAND ${wine_script} ${windows_tests}/imports_test.sh $<TARGET_FILE:biaya-warnet> ${CMAKE_OBJDUMP})

get_property(all_tests DIRECTORY PROPERTY TESTS)
list(REMOVE_ITEM all_tests wine.prepare_prefix wine.stop_server)
# Without Wine every test skips, saying so: a skipped wine.prepare_prefix
# leaves the tests that need it to run, and skip, each for itself.
set_tests_properties(${all_tests} PROPERTIES
  FIXTURES_REQUIRED wine ENVIRONMENT "${wine_environment}" TIMEOUT 600 SKIP_RETURN_CODE 77)

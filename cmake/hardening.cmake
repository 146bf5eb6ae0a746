# The hardening Debian's own builds use (dpkg-buildflags with
# hardening=+all): checked string and memory functions, a stack protector,
# position-independent code, and relocations made read-only before main().
# For the Linux build; the Windows build links statically and is left as
# mingw-w64 makes it.
if(WIN32)
  return()
endif()

# lintian still notes hardening-no-fortify-functions: none of the
# program's calls is one the checked functions can check (no buffer of a
# size known where it is called), so no checked function is linked in.
# _FORTIFY_SOURCE needs optimisation and would hide the calls the
# sanitizers watch, so the sanitizer and fuzz builds go without it.
if(NOT BIAYA_SANITIZE AND NOT BIAYA_FUZZ)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_link_options(-Wl,-z,relro -Wl,-z,now)

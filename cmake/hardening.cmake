# Debian's default hardening for the code the program is built from (the
# targets given to vovazudor_harden) in the Release build, the one `make run`
# and `make package` use: the stack protector, fortified C library calls and
# format checks from dpkg-buildflags (the program links with full RELRO in
# every build). None of them changes how floating point is computed.
# Sanitizer and fuzzing builds go without: ASan and _FORTIFY_SOURCE get in
# each other's way. Only the hardening flags of dpkg-buildflags are taken; its
# -O2 and -g would change the build type's own optimisation.

option(VOVAZUDOR_HARDENING "Build with the distribution's default hardening flags" ON)

set(VOVAZUDOR_HARDENING_DEFAULTS
  -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
set(VOVAZUDOR_HARDENING_PATTERN
  "^(-D_FORTIFY_SOURCE=.*|-fstack-protector.*|-fstack-clash-protection|-fcf-protection.*|-Wformat.*|-Werror=format-security)$")

function(vovazudor_dpkg_hardening_flags out)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    set(${out} ${VOVAZUDOR_HARDENING_DEFAULTS} PARENT_SCOPE)
    return()
  endif()
  set(flags)
  foreach(kind CPPFLAGS CXXFLAGS)
    execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      continue()
    endif()
    separate_arguments(words UNIX_COMMAND "${text}")
    foreach(word ${words})
      if(word MATCHES "${VOVAZUDOR_HARDENING_PATTERN}")
        list(APPEND flags ${word})
      endif()
    endforeach()
  endforeach()
  if(NOT flags)
    set(flags ${VOVAZUDOR_HARDENING_DEFAULTS})
  endif()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

set(VOVAZUDOR_HARDENING_FLAGS)
if(VOVAZUDOR_HARDENING AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT VOVAZUDOR_SANITIZE)
  vovazudor_dpkg_hardening_flags(VOVAZUDOR_HARDENING_FLAGS)
  message(STATUS "Hardening flags: ${VOVAZUDOR_HARDENING_FLAGS}")
endif()

# The flags for the targets' own sources; what links them (the tests) is built as it was.
function(vovazudor_harden)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${VOVAZUDOR_HARDENING_FLAGS})
  endforeach()
endfunction()

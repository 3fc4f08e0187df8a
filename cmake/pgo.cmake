# Profile-guided optimisation of the simulation library (vovacore) in the GCC
# Release build, the one `make run`, `make test`, `make bench` and
# `make package` use. An instrumented copy of the library (cmake/pgo/) runs the
# bench scenes for a fixed count of updates (tools/profile_training.cpp); the
# library is then compiled with that profile. The training is part of the
# build: nothing of it is kept in the sources, and it runs again when the
# library's code changes. Each object waits on its own profile file, which is
# rewritten only when its counts change, so an edit recompiles what it touched.
# Functions the training never runs are compiled as without a profile
# (-fprofile-partial-training). A missing or mismatched profile is a warning.
# With VOVAZUDOR_PGO_TRAIN off (`make run`) nothing is trained: vovacore is
# compiled with the profile the last training left, if any, and the same flags,
# so switching recompiles nothing.
# Optimisation never changes a float result here: no contraction, no
# fast-math, so the traces stay bit for bit those of the other builds.

option(VOVAZUDOR_PGO "Compile vovacore with a profile of the bench scenes (GCC Release builds)" ON)
option(VOVAZUDOR_PGO_TRAIN "Train the profile before vovacore is compiled (else use what is there)" ON)

if(VOVAZUDOR_PGO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND NOT VOVAZUDOR_SANITIZE)
  set(VOVAZUDOR_PGO_DIR ${CMAKE_BINARY_DIR}/pgo)
  set(VOVAZUDOR_PGO_PROFILE ${VOVAZUDOR_PGO_DIR}/profile)
  get_target_property(VOVAZUDOR_PGO_SOURCES vovacore SOURCES)
  # The library's own compile options (warnings, hardening) before the profile's.
  get_target_property(VOVAZUDOR_PGO_OPTIONS vovacore COMPILE_OPTIONS)
  if(NOT VOVAZUDOR_PGO_OPTIONS)
    set(VOVAZUDOR_PGO_OPTIONS)
  endif()

  # GCC names each object's profile after its -dumpbase, which also enters the
  # ids of file-local functions: both copies of physics/step.cpp are compiled
  # as names/physics/step.cpp (nothing is written there), so they read the
  # same profile, physics/step.cpp.gcda. Each object of vovacore waits on
  # ids/physics/step.cpp, which names that profile's content.
  # No value profiles: one of them keeps the bits of stack addresses, which
  # change from run to run, and the same sources must give the same code.
  set(VOVAZUDOR_PGO_COMMON -fno-profile-values)

  set(VOVAZUDOR_PGO_NAMES_DIR ${VOVAZUDOR_PGO_DIR}/names)
  set(VOVAZUDOR_PGO_NAMES)
  foreach(source ${VOVAZUDOR_PGO_SOURCES})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    list(APPEND VOVAZUDOR_PGO_NAMES ${relative})
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS
      -dumpbase ${VOVAZUDOR_PGO_NAMES_DIR}/${relative})
    if(VOVAZUDOR_PGO_TRAIN)
      set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${VOVAZUDOR_PGO_PROFILE}/ids/${relative})
    endif()
  endforeach()

  if(VOVAZUDOR_PGO_TRAIN)
    add_subdirectory(cmake/pgo ${VOVAZUDOR_PGO_DIR}/build)
    add_dependencies(vovacore vovacore_profile)
    message(STATUS "Profile-guided vovacore: trained on the bench scenes")
  else()
    message(STATUS "Profile-guided vovacore: with the profile there is, not trained again")
  endif()
  target_compile_options(vovacore PRIVATE
    -fprofile-use=${VOVAZUDOR_PGO_PROFILE} ${VOVAZUDOR_PGO_COMMON}
    -fprofile-partial-training -Wno-missing-profile -Wno-error=coverage-mismatch)
endif()

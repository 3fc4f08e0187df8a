# Stages what the install and package tests look at, once per test run:
#   -DMODE=install  a fresh `cmake --install` of the build into DEST
#   -DMODE=package  the .deb that `make package` builds, into DEST
file(REMOVE_RECURSE "${DEST}")
if(MODE STREQUAL "install")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${DEST}"
    RESULT_VARIABLE status OUTPUT_QUIET)
elseif(MODE STREQUAL "package")
  execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${DEST}"
    RESULT_VARIABLE status OUTPUT_QUIET)
else()
  message(FATAL_ERROR "MODE must be install or package, not '${MODE}'")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${MODE} into ${DEST} failed: ${status}")
endif()

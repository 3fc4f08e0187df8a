# AddressSanitizer and UndefinedBehaviorSanitizer for every target defined
# after this file is included: -DVOVAZUDOR_SANITIZE=ON, with clang.
# `make test-sanitize` builds this way in build-sanitize/ and runs the suite
# with leak checking and tests/sanitize/lsan.supp.

option(VOVAZUDOR_SANITIZE "Build everything with ASan and UBSan" OFF)
# Fuzzing (cmake/fuzz.cmake) instruments everything for libFuzzer's coverage as well.
option(VOVAZUDOR_FUZZ "Build the fuzz targets for libFuzzer" OFF)
if(VOVAZUDOR_FUZZ)
  set(VOVAZUDOR_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VOVAZUDOR_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VOVAZUDOR_SANITIZE needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Any undefined behaviour stops the test that met it; frame pointers and
  # debug lines make the reports readable.
  set(VOVAZUDOR_SANITIZE_FLAGS
    -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g)
  add_compile_options(${VOVAZUDOR_SANITIZE_FLAGS})
  add_link_options(-fsanitize=address,undefined)

  find_file(VOVAZUDOR_GL_DRIVER swrast_dri.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri NO_DEFAULT_PATH)
  if(VOVAZUDOR_GL_DRIVER)
    add_library(keep_gl_driver_loaded OBJECT tests/sanitize/keep_gl_driver_loaded.cpp)
    target_compile_definitions(keep_gl_driver_loaded PRIVATE
      VOVAZUDOR_GL_DRIVER="${VOVAZUDOR_GL_DRIVER}")
    link_libraries(keep_gl_driver_loaded)
  endif()
endif()

# Fuzz targets (fuzz/) and the soak (tests/soak/).
# - Every build: each target as a plain program that replays its corpus in
#   tests/corpus/<target>/, run by CTest; and vovasoak, run by `make soak`.
# - -DVOVAZUDOR_FUZZ=ON with clang (`make fuzz`): the same targets as
#   libFuzzer programs fuzz_<target>, with ASan and UBSan.

set(FUZZ_TARGETS script_parser ini_text world recording packet)
set(FUZZ_SOURCES_script_parser fuzz/script_parser_fuzz.cpp)
set(FUZZ_SOURCES_ini_text fuzz/ini_text_fuzz.cpp app/settings/ini_text.cpp)
set(FUZZ_SOURCES_world fuzz/world_fuzz.cpp)
set(FUZZ_SOURCES_recording fuzz/recording_fuzz.cpp)
set(FUZZ_SOURCES_packet fuzz/packet_fuzz.cpp net/packet.cpp net/lockstep.cpp)

# The world driver with mouse editing, without the window.
add_library(vovaworlddriver STATIC fuzz/world_driver.cpp input/mouse_editing.cpp input/projection.cpp)
target_link_libraries(vovaworlddriver PUBLIC vovatestsupport)

foreach(target ${FUZZ_TARGETS})
  if(VOVAZUDOR_FUZZ)
    add_executable(fuzz_${target} ${FUZZ_SOURCES_${target}} fuzz/fuzz_fail.cpp)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${target} ${FUZZ_SOURCES_${target}} fuzz/replay_main.cpp)
    add_test(NAME FuzzCorpus.${target}
      COMMAND fuzz_${target} ${CMAKE_CURRENT_SOURCE_DIR}/tests/corpus/${target})
  endif()
  target_link_libraries(fuzz_${target} PRIVATE vovaworlddriver)
endforeach()

add_executable(vovasoak tests/soak/world_soak.cpp)
target_link_libraries(vovasoak PRIVATE vovaworlddriver)

# cmake -DTRAINER=... -DRAW=... -DPROFILE=... -DNAMES_DIR=... -DSOURCES=a.cpp,b/c.cpp -P train.cmake
# Runs the instrumented trainer afresh (profiles would otherwise add up over
# runs), then copies each object's profile to PROFILE. ids/SOURCE names the
# profile's content and is rewritten only when it changed, so only objects
# whose counts changed are compiled again. A failed run leaves no profile: the
# library is then built as without one.
string(REPLACE "," ";" sources "${SOURCES}")
file(REMOVE_RECURSE ${RAW})
execute_process(COMMAND ${TRAINER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(WARNING "The profile training run failed (${status}); vovacore is built without a profile")
  file(REMOVE_RECURSE ${RAW})
endif()
file(MAKE_DIRECTORY ${PROFILE})
foreach(source ${sources})
  # GCC writes the profile of an object compiled as -dumpbase /a/b under RAW/a/b.gcda.
  set(raw_file ${RAW}/${NAMES_DIR}/${source}.gcda)
  set(profile_file ${PROFILE}/${NAMES_DIR}/${source}.gcda)
  set(id none)
  if(EXISTS ${raw_file})
    file(MD5 ${raw_file} id)
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${raw_file} ${profile_file})
  else()
    file(REMOVE ${profile_file})
  endif()
  set(old "")
  if(EXISTS ${PROFILE}/ids/${source})
    file(READ ${PROFILE}/ids/${source} old)
  endif()
  if(NOT old STREQUAL id)
    file(WRITE ${PROFILE}/ids/${source} ${id})
  endif()
endforeach()

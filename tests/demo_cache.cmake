# Makes the demo game once for the whole-program tests of a test run, in
# both forms: ${OUT}/loose and ${OUT}/packed, each marked complete at the end.
foreach(form loose packed)
  file(REMOVE_RECURSE ${OUT}/${form})
  set(args ${OUT}/${form})
  if(form STREQUAL "packed")
    list(APPEND args --packed)
  endif()
  execute_process(COMMAND ${DEMO} ${args} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "demo ${args}: ${rc}")
  endif()
  file(WRITE ${OUT}/${form}/.complete "")
endforeach()

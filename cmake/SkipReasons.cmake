# Prints the reason of each test that the ctest run skipped, as the tests left
# them in DIR (tests/SkipNotes.cpp), so that the summary says why without -V.
# Run by ctest after the tests (tests/CTestCustom.cmake.in):
#   cmake -DDIR=<build>/Testing/Skipped -P SkipReasons.cmake
file(GLOB notes "${DIR}/*")
if(NOT notes)
  return()
endif()
list(SORT notes)
set(report "")
foreach(note IN LISTS notes)
  file(READ "${note}" line)
  string(APPEND report "\t${line}")
endforeach()
message("\nWhy they were skipped:\n${report}")

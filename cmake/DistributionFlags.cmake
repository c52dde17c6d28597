# The distribution's hardening flags, as Debian builds its own packages with
# them (dpkg-buildflags with every hardening feature: fortified functions, the
# stack protector, full RELRO with immediate binding), ahead of the build
# type's own flags. Included from the top CMakeLists.txt when
# QUILLBAY_DISTRIBUTION_FLAGS is on, as in the release preset that the package
# is made from.

find_program(QUILLBAY_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QUILLBAY_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags not found: the release build has no distribution "
    "hardening flags (apt-get install dpkg-dev)")
  return()
endif()

function(quillbay_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${QUILLBAY_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

quillbay_buildflags(CPPFLAGS QUILLBAY_DISTRIBUTION_CPPFLAGS)
quillbay_buildflags(CXXFLAGS QUILLBAY_DISTRIBUTION_CXXFLAGS)
quillbay_buildflags(LDFLAGS QUILLBAY_DISTRIBUTION_LDFLAGS)
message(STATUS "Distribution flags: ${QUILLBAY_DISTRIBUTION_CPPFLAGS} "
  "${QUILLBAY_DISTRIBUTION_CXXFLAGS} ${QUILLBAY_DISTRIBUTION_LDFLAGS}")
string(PREPEND CMAKE_CXX_FLAGS
  "${QUILLBAY_DISTRIBUTION_CPPFLAGS} ${QUILLBAY_DISTRIBUTION_CXXFLAGS} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${QUILLBAY_DISTRIBUTION_LDFLAGS} ")

# What a sysop's machine gets besides the two programs: the manual pages
# (gzipped), the systemd service and timer template, the copyright file, the
# Debian changelog and lintian overrides; then the Debian package made of all
# of it, with its maintainer scripts (cpack -G DEB).
# Included from the top CMakeLists.txt after the programs' install rules.

include(GNUInstallDirs)

set(QUILLBAY_DEBIAN_RELEASE 1)
set(QUILLBAY_PACKAGE_MAINTAINER "QUILLBAY developers <quillbay-dev@example.org>"
  CACHE STRING "Maintainer field of the Debian package: a name and an address")

# Manual pages are installed as they are shipped in Debian: gzip -n -9, so the
# file carries no name or time stamp and the package builds the same twice.
# The source's header names the source "QUILLBAY", which reads well with
# man -l; the installed page's header gets the version added here ("QUILLBAY
# 1.15"). The text is copied as it stands otherwise: its @-codes are the host's.
file(GLOB QUILLBAY_MANPAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.1)
set(QUILLBAY_GZIPPED_MANPAGES "")
foreach(page IN LISTS QUILLBAY_MANPAGES)
  get_filename_component(name ${page} NAME)
  set(configured ${PROJECT_BINARY_DIR}/man/${name})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  file(READ ${page} text)
  string(REGEX REPLACE "^(\\.TH [^\n]* \"QUILLBAY)\"" "\\1 ${PROJECT_VERSION}\"" versioned "${text}")
  if(versioned STREQUAL text)
    message(FATAL_ERROR "${page}: the first line is not a .TH line whose source is \"QUILLBAY\"")
  endif()
  set(written "")
  if(EXISTS ${configured})
    file(READ ${configured} written)
  endif()
  if(NOT written STREQUAL versioned)
    file(WRITE ${configured} "${versioned}")
  endif()
  set(gzipped ${configured}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND gzip -n -9 -c ${configured} > ${gzipped}
    DEPENDS ${configured}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND QUILLBAY_GZIPPED_MANPAGES ${gzipped})
endforeach()

# The newest entry of the Debian changelog must be the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/dist/changelog.Debian QUILLBAY_CHANGELOG_TOP LIMIT_COUNT 1)
set(QUILLBAY_DEBIAN_VERSION ${PROJECT_VERSION}-${QUILLBAY_DEBIAN_RELEASE})
if(NOT QUILLBAY_CHANGELOG_TOP MATCHES "^${PROJECT_NAME} \\(${QUILLBAY_DEBIAN_VERSION}\\) ")
  message(FATAL_ERROR "dist/changelog.Debian: the newest entry is not "
    "${PROJECT_NAME} (${QUILLBAY_DEBIAN_VERSION}); add an entry for it")
endif()
set(QUILLBAY_GZIPPED_CHANGELOG ${PROJECT_BINARY_DIR}/dist/changelog.Debian.gz)
add_custom_command(OUTPUT ${QUILLBAY_GZIPPED_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dist
  COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/dist/changelog.Debian > ${QUILLBAY_GZIPPED_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog.Debian
  COMMENT "Compressing changelog.Debian"
  VERBATIM)

add_custom_target(quillbay_dist ALL
  DEPENDS ${QUILLBAY_GZIPPED_MANPAGES} ${QUILLBAY_GZIPPED_CHANGELOG})

install(FILES ${QUILLBAY_GZIPPED_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright ${QUILLBAY_GZIPPED_CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/dist/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillbay)

# The service names the program by its installed path, which is only known at
# install time (cmake --install --prefix, cpack's /usr): the unit is written
# then, straight into the destination, and recorded in the install manifest.
if(IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR})
  set(QUILLBAY_UNIT_BINDIR "${CMAKE_INSTALL_BINDIR}")
else()
  set(QUILLBAY_UNIT_BINDIR "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
install(CODE "
  set(QUILLBAY_BINDIR \"${QUILLBAY_UNIT_BINDIR}\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/quillbay@.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/quillbay@.service.in\" \"\${unit}\" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")")
install(FILES ${PROJECT_SOURCE_DIR}/dist/quillbay@.timer DESTINATION lib/systemd/system)

# The installed programs carry no .comment section (the names and versions of
# the compilers that built them and the C library's start files), as Debian's
# own packages do not.
if(CMAKE_OBJCOPY)
  install(CODE "
    foreach(program quillbay quillbay-view)
      set(path \"\$ENV{DESTDIR}${QUILLBAY_UNIT_BINDIR}/\${program}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${path}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbay)
set(CPACK_PACKAGE_CONTACT "${QUILLBAY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLBAY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily download report for a bulletin-board system")
set(CPACK_PACKAGE_DESCRIPTION "\
quillbay reads the activity logs of a bulletin-board host, picks out every
file download recorded in them and writes a display file that the host shows
to its callers: the downloaded file names five to a line, their total, the
time of the run and a framed banner, in the host's @-codes. Run it once a
night from cron or from the systemd timer template this package installs.
quillbay-view shows such a display file the way callers see it, on a UTF-8
terminal, or writes it as one self-contained HTML page.")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLBAY_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Maintainer scripts: systemd reloads the units on install, upgrade and
# removal, and removal stops and disables every board's timer first.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/dist/postinst ${PROJECT_SOURCE_DIR}/dist/prerm
  ${PROJECT_SOURCE_DIR}/dist/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package installs under /usr whatever prefix the build was configured
# with; cpack installs into its staging tree through DESTDIR, so
# CMAKE_INSTALL_PREFIX is /usr while the unit above is written.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

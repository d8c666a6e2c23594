# Installation and the Debian package.
#
#   bin/                 zpaprg, zpa-replay, velutil, zpa-daten
#   share/zpa/           START.ZPA, MEM.ZPA, the templates CONFIG.ZPA and
#                        STANDARD.TAB (zpaprg --init copies them), demo/ with
#                        the demo data
#   share/doc/zpa/       README.md, docs/, the changelog and the copyright
#   share/man/man1, man5 the manual pages, compressed
#   share/applications/, share/metainfo/
#                        the desktop's menu entry (zpaprg in a terminal) and
#                        its AppStream metadata
#   share/lintian/overrides/zpa
#                        lintian's English spelling check on German words
#
# share/zpa is first put together in the build tree (BUILD/share/zpa), so that
# zpaprg --init also works from a build that is not installed.
include(GNUInstallDirs)

set(ZPA_SCREENS ${PROJECT_BINARY_DIR}/screens)
set(ZPA_SHARE_BUILD ${PROJECT_BINARY_DIR}/share/zpa)
set(ZPA_SHARE_STAMP ${PROJECT_BINARY_DIR}/share/zpa.stamp)
add_custom_command(
  OUTPUT ${ZPA_SHARE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZPA_SHARE_BUILD}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZPA_SHARE_BUILD}/demo
  COMMAND mkdemo ${ZPA_SHARE_BUILD}/demo
  COMMAND ${CMAKE_COMMAND} -E copy ${ZPA_SCREENS}/START.ZPA ${ZPA_SCREENS}/MEM.ZPA ${ZPA_SHARE_BUILD}/demo/
  COMMAND ${CMAKE_COMMAND} -E copy ${ZPA_SCREENS}/START.ZPA ${ZPA_SCREENS}/MEM.ZPA ${ZPA_SHARE_BUILD}/
  COMMAND ${CMAKE_COMMAND} -E copy ${ZPA_SHARE_BUILD}/demo/CONFIG.ZPA ${ZPA_SHARE_BUILD}/demo/STANDARD.TAB
          ${ZPA_SHARE_BUILD}/
  COMMAND ${CMAKE_COMMAND} -E touch ${ZPA_SHARE_STAMP}
  DEPENDS mkdemo zpa_screens ${ZPA_SCREENS}/START.ZPA ${ZPA_SCREENS}/MEM.ZPA
  COMMENT "Putting share/zpa together: screen images, templates, demo data"
  VERBATIM)
add_custom_target(zpa_share ALL DEPENDS ${ZPA_SHARE_STAMP})

# Manual pages, compressed as Debian installs them.
find_program(ZPA_GZIP gzip REQUIRED)
set(ZPA_MAN_PAGES zpaprg.1 zpa-replay.1 velutil.1 zpa-daten.1 zpa-dateien.5)
set(ZPA_MAN_BUILD ${PROJECT_BINARY_DIR}/man)
set(ZPA_MAN_OUTPUTS "")
foreach(page ${ZPA_MAN_PAGES})
  add_custom_command(
    OUTPUT ${ZPA_MAN_BUILD}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZPA_MAN_BUILD}
    COMMAND ${ZPA_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/man/${page} > ${ZPA_MAN_BUILD}/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    VERBATIM)
  list(APPEND ZPA_MAN_OUTPUTS ${ZPA_MAN_BUILD}/${page}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${ZPA_MAN_BUILD}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(zpa_man ALL DEPENDS ${ZPA_MAN_OUTPUTS})

install(TARGETS zpaprg zpa-replay velutil zpa-daten RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The package strips the programs (install/strip); Debian's own packages lose
# the compilers' version notes (.comment) as well.
find_program(ZPA_OBJCOPY objcopy REQUIRED)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program zpaprg zpa-replay velutil zpa-daten)
      execute_process(COMMAND \"${ZPA_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
install(DIRECTORY ${ZPA_SHARE_BUILD}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zpa)

# Documentation where Debian keeps it: /usr/share/doc/zpa, with the changelog
# compressed as the manual pages are.
set(ZPA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zpa)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${ZPA_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(zpa_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES README.md ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${ZPA_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${ZPA_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN handbuch EXCLUDE)
install(FILES LICENSE DESTINATION ${ZPA_DOC_DIR} RENAME copyright)

# The desktop's program menu: zpaprg opened in the desktop's terminal.
install(FILES packaging/org.example.zpa.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.example.zpa.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/zpa.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME zpa)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zpa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "zPA developers")
set(CPACK_PACKAGE_CONTACT "zPA developers <zpa@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German office package for one user, in the terminal")
# Lines of at most 80 characters: dpkg shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION
    "zPA writes letters in a fixed 68 x 80 editor with a ruler, fills them from
address, article and text-block files, computes sums and VAT in the text and
prints with printer control strings (as PDF, or raw to a dot-matrix printer).
It is a rebuild of a German DOS office package.
Also: zpa-replay (the program driven by a key script), velutil (a laptop
utility) and zpa-daten (CSV, vCard and UTF-8 exchange).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries dpkg-shlibdeps finds: the font the PDF printouts are set
# in, and the spooler's lp and lpstat for printing through it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
include(CPack)

if(ZPA_TESTS)
  add_subdirectory(tests/install)
endif()

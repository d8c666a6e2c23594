# The German handbook (docs/handbuch): one HTML page per chapter, made from its
# Markdown with cmark-gfm, and installed with its pictures under
# share/doc/zpa/handbuch (ZPA_DOC_DIR of Packaging.cmake). README.md becomes
# index.html; links between the chapters point to their pages.
set(ZPA_HANDBOOK_SOURCE ${PROJECT_SOURCE_DIR}/docs/handbuch)
set(ZPA_HANDBOOK_BUILD ${PROJECT_BINARY_DIR}/share/doc/handbuch)
file(GLOB ZPA_HANDBOOK_CHAPTERS CONFIGURE_DEPENDS ${ZPA_HANDBOOK_SOURCE}/*.md)
file(GLOB ZPA_HANDBOOK_PICTURES CONFIGURE_DEPENDS ${ZPA_HANDBOOK_SOURCE}/bilder/*.png)

find_program(ZPA_CMARK_GFM cmark-gfm)
if(ZPA_CMARK_GFM)
  set(pages "")
  foreach(chapter ${ZPA_HANDBOOK_CHAPTERS})
    get_filename_component(name ${chapter} NAME_WE)
    if(name STREQUAL "README")
      set(name index)
    endif()
    set(page ${ZPA_HANDBOOK_BUILD}/${name}.html)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DCMARK=${ZPA_CMARK_GFM} -DSOURCE=${chapter} -DPAGE=${page}
              -P ${PROJECT_SOURCE_DIR}/cmake/HandbookPage.cmake
      DEPENDS ${chapter} ${PROJECT_SOURCE_DIR}/cmake/HandbookPage.cmake
      COMMENT "Handbook page ${name}.html"
      VERBATIM)
    list(APPEND pages ${page})
  endforeach()
  add_custom_target(zpa_handbook ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${ZPA_DOC_DIR}/handbuch)
  # The HTML pages registered with doc-base, for the system's documentation browsers.
  install(FILES ${ZPA_HANDBOOK_SOURCE}/zpa-handbuch.doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base
          RENAME zpa-handbuch)
else()
  message(WARNING "cmark-gfm not found (sh scripts/deps.sh installs it): the handbook is installed "
                  "as Markdown only, without its HTML pages")
endif()
install(FILES ${ZPA_HANDBOOK_CHAPTERS} DESTINATION ${ZPA_DOC_DIR}/handbuch)
install(FILES ${ZPA_HANDBOOK_PICTURES} DESTINATION ${ZPA_DOC_DIR}/handbuch/bilder)

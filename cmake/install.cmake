# What `cmake --install` puts beside the zt program (installed by the main
# list, with qwkfetch): the programs of tools/ (the archiver it calls, the
# poster of its replies), the manual pages and the example set-up.
file(GLOB ZT_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*)
install(PROGRAMS ${ZT_TOOLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every manual page of doc/, each in the directory of its section.
file(GLOB ZT_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.[1-8])
foreach(page ${ZT_MAN_PAGES})
  string(REGEX REPLACE ".*\\.([1-8])$" "\\1" section ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zt OPTIONAL)

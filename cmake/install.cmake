# What `cmake --install` puts beside the zt program (installed by the main
# list): the programs of tools/ (the archiver it calls, the poster of its
# replies), its manual page and the example set-up.
file(GLOB ZT_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*)
install(PROGRAMS ${ZT_TOOLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/zt.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zt OPTIONAL)

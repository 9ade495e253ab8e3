# What `cmake --install` puts beside the programs (installed by the main
# list): every manual page of doc/ (each in the directory of its section)
# and the package's changelog, compressed as
# Debian keeps them (gzip -9n: no name, no time, so that two builds give the
# same bytes), the copyright file, README.md and the example set-up.
find_program(ZT_GZIP gzip REQUIRED)
file(GLOB ZT_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.[1-8])
set(ZT_COMPRESSED_DOCS)
foreach(source ${ZT_MAN_PAGES} ${CMAKE_SOURCE_DIR}/doc/changelog)
  get_filename_component(name ${source} NAME)
  set(target ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${ZT_GZIP} ${source} ${target}
    DEPENDS ${source} VERBATIM)
  list(APPEND ZT_COMPRESSED_DOCS ${target})
  if(name MATCHES "\\.([1-8])$")
    install(FILES ${target} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
  endif()
endforeach()
add_custom_target(zt_docs ALL DEPENDS ${ZT_COMPRESSED_DOCS})
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_SOURCE_DIR}/doc/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zt)
# The overview a new user reads first, beside the examples it points to.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zt)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zt OPTIONAL)

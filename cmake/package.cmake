# The Debian package: `cpack -G DEB` in the build directory writes
# zt_<version>_<arch>.deb with what `cmake --install` puts in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Usenet spool files to QWK offline-mail packets and back")
set(CPACK_PACKAGE_DESCRIPTION
    "ZT reads a directory of Usenet spool files and writes a QWK packet for an\n offline mail reader, and turns QWK reply packets back into articles and mail.\n qwkfetch fills the spool from a news server, each article exactly once;\n qwkpost posts the replies; qwksync does the whole daily round.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZT developers <zt@zt.home.arpa>")
set(CPACK_DEBIAN_PACKAGE_SECTION news)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Every library (libarchive, nettle, zlib and minizip for qwkzip, the C and
# C++ libraries) comes from the binaries (shlibdeps); zip is not needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

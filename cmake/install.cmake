# Installation and the Debian package.
#
# The executable and its two pictures stay together in PREFIX/lib/gawi: gawi
# finds art.pcx and help.pcx beside its real path, links resolved, so the
# PATH gets PREFIX/bin/gawi, a relative link to it that survives DESTDIR and
# packaging. Around it: the desktop entry, the icons in the hicolor theme,
# the manual page and the README.
include(GNUInstallDirs)

# Not CMAKE_INSTALL_LIBDIR: a program's private files, not a library, so
# never the multiarch directory.
set(GAWI_INSTALL_HOME lib/gawi)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS gawi RUNTIME DESTINATION ${GAWI_INSTALL_HOME})
install(FILES ${GAWI_BIN_DIR}/art.pcx ${GAWI_BIN_DIR}/help.pcx DESTINATION ${GAWI_INSTALL_HOME})

# The link is made once in the build tree and installed as a link.
file(RELATIVE_PATH gawi_link_target ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${GAWI_INSTALL_HOME}/gawi)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(CREATE_LINK ${gawi_link_target} ${CMAKE_BINARY_DIR}/install/gawi SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/gawi DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/gawi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${GAWI_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures, where its links find them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/img DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc FILES_MATCHING PATTERN "*.png")

# The manual page, compressed as Debian wants it where gzip exists.
find_program(GAWI_GZIP gzip)
if(GAWI_GZIP)
  set(gawi_man ${CMAKE_BINARY_DIR}/doc/gawi.1.gz)
  add_custom_command(
    OUTPUT ${gawi_man}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/doc/gawi.1 ${CMAKE_BINARY_DIR}/doc/gawi.1
    COMMAND ${GAWI_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/gawi.1
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/gawi.1
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(gawi_man ALL DEPENDS ${gawi_man})
else()
  set(gawi_man ${CMAKE_SOURCE_DIR}/doc/gawi.1)
endif()
install(FILES ${gawi_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---- Debian package: cpack -G DEB --------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gawi)
set(CPACK_PACKAGE_VENDOR "gawi developers")
set(CPACK_PACKAGE_CONTACT "gawi developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut exact pieces out of 256-colour PCX pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "gawi shows a 256-colour PCX picture on a 320x200 screen and lets you steer a
selection box over it with the keyboard: the arrow keys move the box, with Ctrl
they change its size. The part inside the box is saved as a new PCX file under
a name you type, with the colours on display.

A file chooser opens other pictures and deletes files, a help picture lists
the keys, and all text, Latin or Korean, is drawn from its own bitmap fonts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "gawi developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(GAWI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GAWI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libpng16-16, libglib2.0-0")
endif()
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")
include(CPack)

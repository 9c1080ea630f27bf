# Installation and the Debian package.
#
# The executable and its two pictures stay together in PREFIX/lib/gawi: gawi
# finds art.pcx and help.pcx beside its real path, links resolved, so the
# PATH gets PREFIX/bin/gawi, a relative link to it that survives DESTDIR and
# packaging. Around it: the desktop entry, the icons in the hicolor theme,
# the manual page, the README, the copyright and the changelog.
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
# Who answers for the program and the package.
set(GAWI_MAINTAINER "gawi maintainers <gawi@localhost>")

# The README, and its pictures in img/ beside it: links to doc/img/ are
# rewritten so that no doc/ directory sits inside the documentation directory.
file(READ ${CMAKE_SOURCE_DIR}/README.md gawi_readme)
string(REPLACE "](doc/img/" "](img/" gawi_readme "${gawi_readme}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/README.md "${gawi_readme}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
install(FILES ${CMAKE_BINARY_DIR}/doc/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/img/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/img
        FILES_MATCHING PATTERN "*.png")

# The licence in Debian's machine-readable copyright format, made from
# LICENSE: its copyright line, then its text indented, blank lines as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE gawi_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" gawi_holder "${gawi_license}")
set(gawi_holder ${CMAKE_MATCH_1})
string(FIND "${gawi_license}" "Permission" gawi_permission)
string(SUBSTRING "${gawi_license}" ${gawi_permission} -1 gawi_license)
string(STRIP "${gawi_license}" gawi_license)
string(REPLACE "\n\n" "\n.\n" gawi_license "${gawi_license}")
string(REPLACE "\n" "\n " gawi_license "${gawi_license}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: gawi
Upstream-Contact: ${GAWI_MAINTAINER}

Files: *
Copyright: ${gawi_holder}
Comment: The program, its fonts and its pictures, all the project's own work.
License: Expat
 ${gawi_license}
")
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changes, in Debian's changelog format; its newest entry is this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/changelog gawi_newest LIMIT_COUNT 1)
if(NOT gawi_newest MATCHES "^gawi \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/changelog has no entry for version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog)

# The manual page and the changelog, compressed as Debian wants them where
# gzip exists; `var` names the file to install.
find_program(GAWI_GZIP gzip)
function(gawi_compressed var source)
  get_filename_component(name ${source} NAME)
  if(NOT GAWI_GZIP)
    set(${var} ${source} PARENT_SCOPE)
    return()
  endif()
  set(copy ${CMAKE_BINARY_DIR}/doc/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GAWI_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  add_custom_target(gawi_${name}_gz ALL DEPENDS ${copy}.gz)
  set(${var} ${copy}.gz PARENT_SCOPE)
endfunction()
gawi_compressed(gawi_man ${CMAKE_SOURCE_DIR}/doc/gawi.1)
install(FILES ${gawi_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
gawi_compressed(gawi_changelog ${CMAKE_SOURCE_DIR}/data/changelog)
install(FILES ${gawi_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told about the package's deliberate choices.
install(FILES ${CMAKE_SOURCE_DIR}/data/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME gawi)

# ---- Debian package: cpack -G DEB --------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gawi)
set(CPACK_PACKAGE_VENDOR "gawi maintainers")
set(CPACK_PACKAGE_CONTACT "${GAWI_MAINTAINER}")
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GAWI_MAINTAINER}")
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

# A Debian package of the installed program: `cpack --config build/CPackConfig.cmake` (or
# `cmake --build build --target package`) after building; the package installs under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvor)
set(CPACK_PACKAGE_VENDOR "Orbent")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Кламбир: a personal collection of links, filed under categories")
set(CPACK_PACKAGE_DESCRIPTION "Кламбир keeps links filed under a tree of categories, lives in the tray and offers every newly copied link for filing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orbent <${PELVOR_AUTHOR_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PELVOR_HOME_URL})
# The libraries the program links (Qt 6, libxml2, ...) are found by dpkg-shlibdeps; without it
# the packages are named by hand.
find_program(PELVOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PELVOR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6, libqt6gui6, libqt6core6, libxml2, libxcb1")
endif()
# The desktop integration runs these when they are there: the user's folders, the MIME and
# desktop databases, trusted launchers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-user-dirs, shared-mime-info, desktop-file-utils, libglib2.0-bin")
# The program's folder ships as one piece: only the install rules of the program and its data.
set(CPACK_DEB_COMPONENT_INSTALL OFF)
# The package carries the program without its debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)

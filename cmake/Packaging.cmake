# A Debian package of the installed program: `cpack --config build/CPackConfig.cmake` (or
# `cmake --build build --target package`) after building; the package installs under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvor)
set(CPACK_PACKAGE_VENDOR "Orbent")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Кламбир: a personal collection of links, filed under categories")
# The extended description (the summary above is its first line), in lines short enough for
# package managers.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Кламбир keeps web, ftp and mail addresses and names of documents filed
under a tree of categories. It lives in the tray and offers every newly
copied link for filing. Bookmark files of browsers (HTML and XBEL) can be
imported and exported, and read straight from the profiles of Firefox and
the Chromium family; plvtool works on collection files from the command
line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orbent <${PELVOR_AUTHOR_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PELVOR_HOME_URL})
# The libraries the program links (Qt 6, libxml2, ...) are found by dpkg-shlibdeps; without it
# the packages are named by hand.
find_program(PELVOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
# Qt's own texts (Yes, No, OK, Cancel) in the language chosen come from Qt's translations.
if(PELVOR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6, libqt6gui6, libqt6core6, libxml2, libsqlite3-0, libsimdjson14, qt6-translations-l10n, libxcb1")
endif()
# The desktop integration runs these when they are there: the user's folders, the MIME and
# desktop databases, trusted launchers.
# xdg-utils finds whether any program opens the compiled manual; without one, the manual opens
# as HTML pages in the browser, so a CHM viewer is only suggested.
# Qt's Wayland platform lets the program run in a Wayland session that offers no X11.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-user-dirs, xdg-utils, shared-mime-info, desktop-file-utils, libglib2.0-bin, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xchm")
# The program's folder ships as one piece: only the install rules of the program and its data.
set(CPACK_DEB_COMPONENT_INSTALL OFF)
# The package carries the program without its debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)

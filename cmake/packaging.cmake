# The Debian package: `cmake --build <release dir> --target package` (see
# README.md). It holds what `cmake --install` puts under /usr.
set(TALLOWMERE_PACKAGE_MAINTAINER "The TallowMere developers <maintainers@tallowmere.app>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallowmere)
set(CPACK_PACKAGE_VENDOR "The TallowMere developers")
set(CPACK_PACKAGE_HOMEPAGE_URL https://tallowmere.app/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "journal with an idle battle game beside it")
# Lines as they appear in the package's description.
set(CPACK_PACKAGE_DESCRIPTION [[
TallowMere is a desktop journal: journals with titles and tags, rich-text
entries with images and videos, and a checklist of tasks. Beside them a hero
fights an endless line of enemies by itself; new entries and completed tasks
give it experience. Everything stays in one SQLite file in the user's data
folder.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLOWMERE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links, found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Native Wayland windows and video playback in entries.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gstreamer1.0-plugins-good, gstreamer1.0-libav")

include(CPack)

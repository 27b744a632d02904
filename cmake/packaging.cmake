# Installation layout and the Debian package (cpack -G DEB).
#
# The program lives in /usr/lib/corvane-tracker with its resources beside it (static/ for the
# page, data/ for the star catalogue and the place table, icons/ for the window icon), since it finds them relative
# to its own executable; /usr/bin/corvane-app is a symbolic link to it.
if(NOT TARGET corvane-app)
  return()
endif()

set(CORVANE_APP_ID net.tarnwick.corvanetracker)
set(CORVANE_LIB_DIR lib/corvane-tracker)

install(TARGETS corvane-app RUNTIME DESTINATION ${CORVANE_LIB_DIR})

set(_corvane_link ${CMAKE_BINARY_DIR}/packaging/corvane-app)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../${CORVANE_LIB_DIR}/corvane-app ${_corvane_link} SYMBOLIC)
install(FILES ${_corvane_link} DESTINATION bin)

# The page's build output (npm run build in frontend/).
set(CORVANE_PAGE_BUILD_DIR ${CMAKE_SOURCE_DIR}/frontend/build)
if(NOT EXISTS ${CORVANE_PAGE_BUILD_DIR}/index.html)
  message(STATUS "frontend/build is not built yet: a package made now has no page files")
endif()
install(DIRECTORY ${CORVANE_PAGE_BUILD_DIR}/ DESTINATION ${CORVANE_LIB_DIR}/static OPTIONAL)

install(FILES ${CMAKE_SOURCE_DIR}/data/hipparcos_full.json ${CMAKE_SOURCE_DIR}/data/hipparcos_all.json
        DESTINATION ${CORVANE_LIB_DIR}/data)
# Made by the build (data/CMakeLists.txt) from GeoNames-derived npm packages.
if(CORVANE_NODE)
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data/places.tsv DESTINATION ${CORVANE_LIB_DIR}/data)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/README.md DESTINATION share/doc/corvane-tracker RENAME DATA.md)

set(_corvane_icons ${CMAKE_SOURCE_DIR}/app/icons)
install(FILES ${_corvane_icons}/32x32.png DESTINATION ${CORVANE_LIB_DIR}/icons)
install(FILES ${_corvane_icons}/32x32.png DESTINATION share/icons/hicolor/32x32/apps
        RENAME ${CORVANE_APP_ID}.png)
install(FILES ${_corvane_icons}/128x128.png DESTINATION share/icons/hicolor/128x128/apps
        RENAME ${CORVANE_APP_ID}.png)
install(FILES ${_corvane_icons}/128x128@2x.png DESTINATION share/icons/hicolor/256x256/apps
        RENAME ${CORVANE_APP_ID}.png)
install(FILES ${CMAKE_SOURCE_DIR}/app/shell/${CORVANE_APP_ID}.desktop DESTINATION share/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane-tracker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_CONTACT "Tarnwick <packages@tarnwick.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live sky and bright-satellite tracker for the desktop")
set(CPACK_PACKAGE_DESCRIPTION "Corvane Tracker shows the stars, the Sun, the Moon, the planets \
and the bright Earth satellites above one observer in real time, and predicts a satellite's \
coming passes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarnwick.net/corvane-tracker")
# The shared objects the program links, as dpkg-shlibdeps names them on Debian 12 (bookworm);
# libspdlog1.10-fmt9 is provided by libspdlog1.10.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1 (>= 3.0), libglib2.0-0 (>= 2.56), \
libgtk-3-0 (>= 3.24), libgdk-pixbuf-2.0-0 (>= 2.22.0), libwebkit2gtk-4.1-0 (>= 2.40), \
libcurl4 (>= 7.80), libicu72, libspdlog1.10-fmt9, libfmt9 (>= 9.1.0+ds1)")
include(CPack)

# The installed layout mirrors the build tree: lib/verso/ holds the executables with data/
# beside them (shared libraries, app.so, assets, notes), so the relative run path and the
# data folder work unchanged; bin/ links to the executables. The desktop entry, icons and
# AppStream metadata go where freedesktop desktops look for them. CPack turns the same
# layout into a .deb (scripts/package).
set(VERSO_INSTALL_DIR lib/verso)
# Installing never rebuilds: scripts/package and the tests build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS verso verso-cli RUNTIME DESTINATION ${VERSO_INSTALL_DIR})
if(TARGET verso-service)
  install(TARGETS verso-service RUNTIME DESTINATION ${VERSO_INSTALL_DIR})
endif()
install(TARGETS verso_core verso_platform LIBRARY DESTINATION ${VERSO_INSTALL_DIR}/data)
install(TARGETS app LIBRARY DESTINATION ${VERSO_INSTALL_DIR}/data)
foreach(folder assets content)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder} DESTINATION ${VERSO_INSTALL_DIR}/data)
  endif()
endforeach()

foreach(program verso verso-cli verso-service)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${VERSO_INSTALL_DIR}/${program} \"\${link}\" SYMBOLIC)")
endforeach()

# The application icon in the icon theme's sizes, drawn from the default skin's mark.
set(VERSO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${VERSO_ICON_DIR}/hicolor/256x256/apps/inc.quoven.verso.png
  COMMAND verso-brand-marks --icons ${VERSO_ICON_DIR}
  DEPENDS verso-brand-marks
  COMMENT "Drawing the application icon")
add_custom_target(verso_icons ALL DEPENDS ${VERSO_ICON_DIR}/hicolor/256x256/apps/inc.quoven.verso.png)
install(DIRECTORY ${VERSO_ICON_DIR}/hicolor DESTINATION share/icons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/inc.quoven.verso.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/inc.quoven.verso.metainfo.xml DESTINATION share/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verso)
set(CPACK_PACKAGE_VENDOR "Verso")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classical Chinese poetry reader with readings above every character")
set(CPACK_PACKAGE_CONTACT "Verso developers <verso@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Library dependencies come from the binaries (dpkg-shlibdeps); our own libraries in data/
# are part of the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VERSO_DATA_DIR})
# What the binaries load at run time rather than link: the display and image plug-ins,
# the audio back end, the fonts and the speech voices.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-image-formats-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, fonts-noto-cjk, fonts-noto-core, fonts-material-design-icons-iconfont, espeak-ng-data")
include(CPack)

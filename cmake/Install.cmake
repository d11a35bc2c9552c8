# What `cmake --install` puts where, and the Debian package CPack makes of it.
# Included from the root CMakeLists.txt after the `tablelink` target exists.
include(GNUInstallDirs)

set(TABLELINK_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(TABLELINK_APP_ID io.github.tablelink.tablelink)
set(TABLELINK_ICON_SIZES 16 22 24 32 48 64 128 256)

# Relative to the prefix, so that a /usr/local install lands where systemd also looks and the
# package holds the unit; an absolute path is for a direct install only.
set(TABLELINK_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING
    "Where the systemd unit goes, relative to the prefix; empty installs no unit")
set(TABLELINK_PACKAGE_MAINTAINER "tablelink developers <maintainers@tablelink.invalid>" CACHE STRING
    "The Maintainer field of the Debian package")

# The man page carries the date of this version's release in the metainfo file, so that a
# release is dated in one place and a rebuild gives the same page.
file(READ ${TABLELINK_DATA_DIR}/${TABLELINK_APP_ID}.metainfo.xml _tablelink_metainfo)
string(REGEX MATCH "<release version=\"${PROJECT_VERSION}\" date=\"([0-9-]+)\""
    _tablelink_release "${_tablelink_metainfo}")
if(_tablelink_release)
    set(TABLELINK_MAN_DATE ${CMAKE_MATCH_1})
else()
    message(WARNING "data/${TABLELINK_APP_ID}.metainfo.xml has no <release> for ${PROJECT_VERSION}")
    string(TIMESTAMP TABLELINK_MAN_DATE "%Y-%m-%d" UTC)
endif()
set(TABLELINK_DOC_PATH ${CMAKE_INSTALL_FULL_DOCDIR})

configure_file(${TABLELINK_DATA_DIR}/tablelink.1.in ${PROJECT_BINARY_DIR}/data/tablelink.1 @ONLY)

install(TARGETS tablelink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TABLELINK_DATA_DIR}/tablelink.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TABLELINK_DATA_DIR}/${TABLELINK_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TABLELINK_DATA_DIR}/icons/tablelink.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS TABLELINK_ICON_SIZES)
    install(FILES ${TABLELINK_DATA_DIR}/icons/tablelink-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tablelink.png)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/data/tablelink.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/headless.md)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/headless.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
if(TABLELINK_SYSTEMD_UNIT_DIR)
    # The unit's ExecStart names the program where this install puts it: the prefix is the one
    # given to `cmake --install --prefix` (or CPack's), known only when the install runs.
    install(CODE "
        set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        configure_file(\"${TABLELINK_DATA_DIR}/tablelink-serve@.service.in\"
            \"${PROJECT_BINARY_DIR}/data/unit/tablelink-serve@.service\" @ONLY)")
    install(FILES ${PROJECT_BINARY_DIR}/data/unit/tablelink-serve@.service
        DESTINATION ${TABLELINK_SYSTEMD_UNIT_DIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tablelink)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tablelink developers")
set(CPACK_PACKAGE_CONTACT ${TABLELINK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "link the players of a tabletop role-playing game over the network")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "tablelink lets the players of a tabletop role-playing game (TRPG) meet over TCP/IP.\n"
    "One station serves on a port, the others join it by address and port; all of them\n"
    "share one chat log, one list of who is present and one choice of who the game master\n"
    "is. The game master may open a screen of their own.\n"
    "\n"
    "Besides the Qt window, `tablelink serve` and `tablelink join` run a station without a\n"
    "window for scripts, and tablelink-serve@.service runs a dedicated server.")
# The package installs under the prefix the build was configured with (scripts/package.sh: /usr).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TABLELINK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps adds the libraries the program links; the font is what its texts are drawn in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

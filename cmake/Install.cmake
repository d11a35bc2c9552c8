# What `cmake --install` puts where; debian/rules packages the same install.
# Included from the root CMakeLists.txt after the `tablelink` target exists.
include(GNUInstallDirs)

set(TABLELINK_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(TABLELINK_APP_ID io.github.tablelink.tablelink)
set(TABLELINK_ICON_SIZES 16 22 24 32 48 64 128 256)

# Relative to the prefix, so that a /usr/local install lands where systemd also looks; the
# Debian package gives the absolute /lib/systemd/system of Debian 12.
set(TABLELINK_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING
    "Where the systemd unit goes, relative to the prefix or absolute; empty installs no unit")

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
# bash-completion loads a command's completion by the command's name.
install(FILES ${TABLELINK_DATA_DIR}/tablelink.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tablelink)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/headless.md)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/headless.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
if(TABLELINK_SYSTEMD_UNIT_DIR)
    # The unit's ExecStart names the program where this install puts it: the prefix is the one
    # given to `cmake --install --prefix`, known only when the install runs.
    install(CODE "
        set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        configure_file(\"${TABLELINK_DATA_DIR}/tablelink-serve@.service.in\"
            \"${PROJECT_BINARY_DIR}/data/unit/tablelink-serve@.service\" @ONLY)")
    install(FILES ${PROJECT_BINARY_DIR}/data/unit/tablelink-serve@.service
        DESTINATION ${TABLELINK_SYSTEMD_UNIT_DIR})
endif()

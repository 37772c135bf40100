# What `cmake --install` puts where: the program in bin, its engine host and modules in
# libexec/vocalibrum, its read-only files in share/vocalibrum, and what the desktop needs to offer it
# (entry, icons, metainfo).
# The installed program finds its files relative to its own folder, so an installed tree may be moved
# (an unpacked package reads its files from where it was unpacked).
include(GNUInstallDirs)

set(VOCALIBRUM_ID example.vocalibrum.Vocalibrum)
set(VOCALIBRUM_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/vocalibrum)
set(VOCALIBRUM_HOST_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vocalibrum)

# The same two paths as the program sees them from its own folder.
file(RELATIVE_PATH data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VOCALIBRUM_DATA_INSTALL_DIR})
file(RELATIVE_PATH host_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VOCALIBRUM_HOST_INSTALL_DIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/mainwindow/program_folders.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS VOCALIBRUM_DATA_FROM_BIN="${data_from_bin}" VOCALIBRUM_HOST_FROM_BIN="${host_from_bin}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/mainwindow/command_line_usage.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS VOCALIBRUM_VERSION="${PROJECT_VERSION}")

install(TARGETS vocalibrum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vocalibrum-speech RUNTIME DESTINATION ${VOCALIBRUM_HOST_INSTALL_DIR})
# The modules go where the program looks for them (VOCALIBRUM_MODULES_FROM_BIN).
get_property(modules GLOBAL PROPERTY VOCALIBRUM_MODULES)
install(TARGETS ${modules} LIBRARY DESTINATION ${VOCALIBRUM_MODULE_INSTALL_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES
        ${CMAKE_SOURCE_DIR}/resources/program/invisible.acs
        ${CMAKE_SOURCE_DIR}/resources/program/glukdig.txt
        ${CMAKE_SOURCE_DIR}/resources/program/vocalibrum.html
    DESTINATION ${VOCALIBRUM_DATA_INSTALL_DIR})

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${VOCALIBRUM_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${VOCALIBRUM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/vocalibrum.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VOCALIBRUM_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/scalable/vocalibrum.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VOCALIBRUM_ID}.svg)

# The manual page and the changelog are installed compressed, as the system keeps them.
set(man_page ${CMAKE_BINARY_DIR}/install/vocalibrum.1.gz)
set(changelog ${CMAKE_BINARY_DIR}/install/changelog.gz)
foreach(pair "${man_page};resources/man/vocalibrum.1" "${changelog};resources/package/changelog")
    list(GET pair 0 compressed)
    list(GET pair 1 source)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install
        COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${compressed}
        DEPENDS ${CMAKE_SOURCE_DIR}/${source}
        VERBATIM)
endforeach()
add_custom_target(vocalibrum_compressed_documents ALL DEPENDS ${man_page} ${changelog})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The documentation folder is named after the package, as the system's are.
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/copyright ${changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vocalibrum)

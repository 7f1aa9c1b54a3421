# Installing like a desktop program, and a Debian package of the same.
include(GNUInstallDirs)

set(LADOGRAF_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/icons/ladograf.svg)
set(icon_pngs)
foreach(size 16 32 48)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/ladograf.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
        COMMAND ladograf_render ${LADOGRAF_ICON_SVG} ${png} ${size}
        DEPENDS ladograf_render ${LADOGRAF_ICON_SVG}
        COMMENT "Drawing the ${size} px program icon")
    list(APPEND icon_pngs ${png})
endforeach()
add_custom_target(ladograf_icons ALL DEPENDS ${icon_pngs})

if(WIN32)
    install(TARGETS ladograf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES resources/hilfe.htm DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
    # The program and its help page share a folder of their own; the command
    # in bin is a link to it (the program finds its folder through the link).
    set(program_dir lib/ladograf)
    install(TARGETS ladograf RUNTIME DESTINATION ${program_dir})
    install(FILES resources/hilfe.htm DESTINATION ${program_dir})
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/bin-link)
    file(CREATE_LINK ../${program_dir}/ladograf ${PROJECT_BINARY_DIR}/bin-link/ladograf SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/bin-link/ladograf DESTINATION ${CMAKE_INSTALL_BINDIR})

    install(FILES resources/ladograf.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${LADOGRAF_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48)
        install(FILES ${PROJECT_BINARY_DIR}/icons/${size}x${size}/ladograf.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endif()

set(CPACK_PACKAGE_NAME ladograf)
set(CPACK_PACKAGE_VENDOR "Fennek Software")
set(CPACK_PACKAGE_CONTACT "Fennek Software <support@fennek-software.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Praktische Ladezeitkontrolle für Webseiten")
set(CPACK_PACKAGE_DESCRIPTION "Ladograf shows how long each file of a web page takes to arrive over the connections visitors use.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plug-ins are loaded at run time, so the library scan does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# Installing like a desktop program, and a Debian package of the same.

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
    # The window library lies beside the program, where its start looks.
    install(TARGETS ladograf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(TARGETS ladograf_window LIBRARY DESTINATION ${LADOGRAF_WINDOW_LIBRARY_DIR})
    install(FILES resources/hilfe.htm DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
    # The program's folder and its window library's: cmake/installlayout.cmake.
    # The program finds its folder through the link in bin.
    set(program_dir ${LADOGRAF_PROGRAM_DIR})
    install(TARGETS ladograf RUNTIME DESTINATION ${program_dir})
    install(TARGETS ladograf_window LIBRARY DESTINATION ${LADOGRAF_WINDOW_LIBRARY_DIR})
    install(FILES resources/hilfe.htm DESTINATION ${program_dir})
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/bin-link)
    file(CREATE_LINK ../${program_dir}/ladograf ${PROJECT_BINARY_DIR}/bin-link/ladograf SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/bin-link/ladograf DESTINATION ${CMAKE_INSTALL_BINDIR})

    install(FILES resources/ladograf.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES resources/example.fennek_software.ladograf.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${LADOGRAF_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48)
        install(FILES ${PROJECT_BINARY_DIR}/icons/${size}x${size}/ladograf.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()

    # The manual page and the changelog go compressed the way Debian expects:
    # best compression and no file name or time stamp in the gzip header, so
    # the same sources always give the same bytes.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    set(compressed_docs)
    foreach(doc docs/ladograf.1 packaging/deb/changelog)
        get_filename_component(name ${doc} NAME)
        set(copy ${PROJECT_BINARY_DIR}/doc/${name})
        add_custom_command(OUTPUT ${copy}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${doc} ${copy}
            COMMAND ${GZIP_EXECUTABLE} -9nf ${copy}
            DEPENDS ${PROJECT_SOURCE_DIR}/${doc}
            COMMENT "Compressing ${name}"
            VERBATIM)
        list(APPEND compressed_docs ${copy}.gz)
    endforeach()
    add_custom_target(ladograf_docs ALL DEPENDS ${compressed_docs})
    install(FILES ${PROJECT_BINARY_DIR}/doc/ladograf.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz packaging/deb/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ladograf)
endif()

set(CPACK_PACKAGE_NAME ladograf)
set(CPACK_PACKAGE_VENDOR "Fennek Software")
set(CPACK_PACKAGE_CONTACT "Fennek Software <support@fennek-software.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Praktische Ladezeitkontrolle für Webseiten")
# CPack turns the line breaks into the continuation lines of the control
# file; Debian wants them shorter than 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [=[
Ladograf zeigt für jede Datei einer Webseite, wie lange sie über die
Verbindungen braucht, die Besucher nutzen. Dateien und ganze Ordner werden
in die Liste gezogen oder beim Aufruf angegeben; jede Zeile zeigt Name,
Größe, Datum und Ladezeit, die ausgewählten Zeilen werden zusammengezählt.
Zwei Schieberegler stellen die Verbindung (elf Stufen von Modem 14,4 kBit
bis DSL 768 kBit) und die Verfügbarkeit des Servers ein.]=])
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.fennek-software.example/ladograf/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plug-ins and the toolkit's German texts are loaded at run time, so the
# library scan does not see them; xdg-open opens the help, the sites and
# folders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build carries debug info for developers; the package gets the same
# optimised code without it, as Debian's own packages do (built with -g -O2,
# then stripped). Stripping at packaging time saves a second build.
set(CPACK_STRIP_FILES ON)
# Folders in the package are 0755 whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# Where an installed Ladograf lies, known to the build before the program is
# compiled: the program finds its window library from its own folder.
#
# The program and its help page share a folder of their own; the command in
# bin is a link to the program. The window library is private to the
# program too, but lies in the architecture's library folder: a shared
# object directly below lib/ would make the Debian package call ldconfig,
# which has nothing to do for a library no other program loads.
include(GNUInstallDirs)
if(WIN32)
    set(LADOGRAF_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
    set(LADOGRAF_WINDOW_LIBRARY_DIR ${CMAKE_INSTALL_BINDIR})
else()
    set(LADOGRAF_PROGRAM_DIR lib/ladograf)
    if(CMAKE_LIBRARY_ARCHITECTURE)
        set(LADOGRAF_WINDOW_LIBRARY_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/ladograf)
    else()
        set(LADOGRAF_WINDOW_LIBRARY_DIR ${LADOGRAF_PROGRAM_DIR})
    endif()
endif()
# The library's folder as the program reaches it from its own.
file(RELATIVE_PATH LADOGRAF_WINDOW_LIBRARY_FROM_PROGRAM /prefix/${LADOGRAF_PROGRAM_DIR}
     /prefix/${LADOGRAF_WINDOW_LIBRARY_DIR})

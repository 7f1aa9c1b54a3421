# One compiler configuration for every target of the project (program,
# tests, benchmarks, tools): link `ladograf_build_settings`.
option(LADOGRAF_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(ladograf_build_settings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(ladograf_build_settings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
    if(LADOGRAF_WARNINGS_AS_ERRORS)
        target_compile_options(ladograf_build_settings INTERFACE -Werror)
    endif()
elseif(MSVC)
    target_compile_options(ladograf_build_settings INTERFACE /W4 /permissive-)
    if(LADOGRAF_WARNINGS_AS_ERRORS)
        target_compile_options(ladograf_build_settings INTERFACE /WX)
    endif()
endif()

# The program's own sources say which text conversions they mean.
add_library(ladograf_strict_strings INTERFACE)
target_compile_definitions(ladograf_strict_strings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)

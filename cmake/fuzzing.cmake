# The fuzzing build: every library is compiled with libFuzzer's coverage
# instrumentation and the address and undefined-behaviour sanitizers; each
# target in fuzz/ links libFuzzer's main on top. Qt comes from the system,
# built with gcc and not instrumented: the fuzzers steer by the coverage of
# the program's own code.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LADOGRAF_FUZZ needs clang with its fuzzing runtime (preset \"fuzz\")")
endif()

# Undefined behaviour stops the run like a crash, so libFuzzer keeps the input.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
set(LADOGRAF_FUZZ_LINK_OPTIONS -fsanitize=fuzzer,address,undefined)

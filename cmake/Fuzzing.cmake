# FERROVEX_FUZZ=ON builds the libFuzzer targets of fuzz/ (clang only). The project's own
# sources get the fuzzer's coverage feedback together with AddressSanitizer and
# UndefinedBehaviorSanitizer (ferrovex_own_sources adds the flags), and so does the
# framework's core module, whose XML parser reads every state and preset after our
# pre-check; only the fuzz targets themselves link libFuzzer's main, so the plug-in's
# own executables still link as they are.
if(FERROVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "FERROVEX_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    if(FERROVEX_SANITIZE)
        message(FATAL_ERROR "FERROVEX_FUZZ brings its own sanitizers; leave FERROVEX_SANITIZE unset")
    endif()
    set(FERROVEX_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -gline-tables-only
                                 -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

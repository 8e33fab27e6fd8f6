# The project's own sources are compiled with warnings as errors, and with the
# sanitizers' instrumentation when a sanitizer or fuzzing build asks for it; the
# framework's sources, which are compiled into the same targets, keep their own warning
# level.
set(FERROVEX_WARNING_FLAGS
    -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor -Wunused -Woverloaded-virtual
    -Wcast-align -Wformat=2)

# No multiply and add is contracted into one rounding, so the signal path computes the
# same samples whatever processor the compiler builds for. Floating-point exceptions are
# never trapped, which lets the compiler turn comparisons that pick a value (limits,
# clamps) into selects in vectorised loops; every result stays the same.
set(FERROVEX_ARITHMETIC_FLAGS -ffp-contract=off -fno-trapping-math)

function(ferrovex_own_sources)
    set_source_files_properties(${ARGN} PROPERTIES
        COMPILE_OPTIONS "${FERROVEX_WARNING_FLAGS};${FERROVEX_ARITHMETIC_FLAGS};${FERROVEX_SANITIZER_FLAGS}")
endfunction()

# Warnings are errors in the project's own sources; the framework's sources, which are
# compiled into the same targets, keep their own warning level.
set(FERROVEX_WARNING_FLAGS
    -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor -Wunused -Woverloaded-virtual
    -Wcast-align -Wformat=2)

function(ferrovex_enable_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${FERROVEX_WARNING_FLAGS}")
endfunction()

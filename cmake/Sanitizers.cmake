# FERROVEX_SANITIZE=address builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# FERROVEX_SANITIZE=thread with ThreadSanitizer.
#
# AddressSanitizer instruments the project's own sources (ferrovex_own_sources adds the
# flags) while the framework's sources are compiled as they are: instrumenting them
# would make the build several times longer, and the sanitizer's allocator, its leak
# checker and its checks of our code work all the same, since every program links the
# sanitizer's runtime. ThreadSanitizer must see every memory access and every atomic to
# tell a race from a synchronised hand-over, so it instruments everything.
#
# Everything keeps its frame pointers, so that the leak checker's stacks reach through
# the framework to the callers its suppressions name.
set(FERROVEX_SANITIZER_FLAGS "")
if(FERROVEX_SANITIZE STREQUAL "address")
    set(FERROVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    add_compile_options(-fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(FERROVEX_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(FERROVEX_SANITIZE)
    message(FATAL_ERROR "FERROVEX_SANITIZE must be 'address' or 'thread'")
endif()

# The framework opens libX11 at run time and closes it again when it shuts down; the
# memory Xlib keeps for a display is then unreachable, and the leak checker would call
# it leaked. Programs that open windows link the library in sanitizer builds, so it
# stays loaded until the check has run.
function(ferrovex_keep_x11_loaded target)
    if(FERROVEX_SANITIZE)
        target_link_libraries(${target} PRIVATE -Wl,--no-as-needed X11 -Wl,--as-needed)
    endif()
endfunction()

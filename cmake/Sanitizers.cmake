# FERROVEX_SANITIZE=address builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# FERROVEX_SANITIZE=thread with ThreadSanitizer.
#
# AddressSanitizer instruments the project's own sources (ferrovex_own_sources adds the
# flags) while the framework's sources are compiled as they are: instrumenting them
# would make the build several times longer, and the sanitizer's allocator, its leak
# checker and its checks of our code work all the same, since every program links the
# sanitizer's runtime. ThreadSanitizer must see every memory access and every atomic to
# tell a race from a synchronised hand-over, so it instruments everything.
set(FERROVEX_SANITIZER_FLAGS "")
if(FERROVEX_SANITIZE STREQUAL "address")
    set(FERROVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(FERROVEX_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(FERROVEX_SANITIZE)
    message(FATAL_ERROR "FERROVEX_SANITIZE must be 'address' or 'thread'")
endif()

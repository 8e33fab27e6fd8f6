# FERROVEX_SANITIZE=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, FERROVEX_SANITIZE=thread with ThreadSanitizer.
if(FERROVEX_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(FERROVEX_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(FERROVEX_SANITIZE)
    message(FATAL_ERROR "FERROVEX_SANITIZE must be 'address' or 'thread'")
endif()

# Runs render-editor at one width and checks the PNG it writes: a signature, a header
# giving WIDTH x WIDTH/2 pixels, and a file far larger than a blank canvas compresses to.
file(REMOVE "${PICTURE}")
execute_process(COMMAND "${RENDERER}" --width ${WIDTH} --out "${PICTURE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "render-editor exited with ${result}")
endif()
if(NOT EXISTS "${PICTURE}")
    message(FATAL_ERROR "render-editor wrote no file")
endif()

file(READ "${PICTURE}" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "not a PNG file: ${signature}")
endif()

string(SUBSTRING "${header}" 32 8 widthHex)
string(SUBSTRING "${header}" 40 8 heightHex)
math(EXPR width "0x${widthHex}")
math(EXPR height "0x${heightHex}")
math(EXPR expectedHeight "${WIDTH} / 2")
if(NOT width EQUAL WIDTH OR NOT height EQUAL expectedHeight)
    message(FATAL_ERROR "picture is ${width} x ${height}, expected ${WIDTH} x ${expectedHeight}")
endif()

# One flat colour at this size compresses to well under a kilobyte.
file(SIZE "${PICTURE}" bytes)
if(bytes LESS 20000)
    message(FATAL_ERROR "picture is only ${bytes} bytes: nothing seems drawn")
endif()

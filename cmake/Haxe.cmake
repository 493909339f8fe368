# SPDX-License-Identifier: Apache-2.0
# veradane_add_swf(TARGET name MAIN Class OUTPUT file.swf SOURCE_DIR dir
#                  [WIDTH w] [HEIGHT h] [FPS f] [BGCOLOR RRGGBB] [VERSION v] [DEFINES k=v ...])
# Compiles a Haxe program to a Flash movie at build time. VERSION is Haxe's -swf-version, a
# Flash Player version, not the SWF version it writes: 9 and 10 write those, 11.1 writes 14,
# and from 12 on Flash Player N writes SWF N + 11 (21 writes 32).
find_program(HAXE_EXECUTABLE haxe REQUIRED)

function(veradane_add_swf)
    cmake_parse_arguments(S "" "TARGET;MAIN;OUTPUT;SOURCE_DIR;WIDTH;HEIGHT;FPS;BGCOLOR;VERSION"
                          "DEFINES;DEPENDS" ${ARGN})
    foreach(opt WIDTH HEIGHT FPS BGCOLOR VERSION)
        if(NOT S_${opt})
            set(default_WIDTH 1024)
            set(default_HEIGHT 768)
            set(default_FPS 24)
            set(default_BGCOLOR FFFFFF)
            set(default_VERSION 9)
            set(S_${opt} ${default_${opt}})
        endif()
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${S_SOURCE_DIR}/*.hx")
    set(defines)
    foreach(d ${S_DEFINES})
        list(APPEND defines -D ${d})
    endforeach()
    add_custom_command(
        OUTPUT "${S_OUTPUT}"
        COMMAND "${HAXE_EXECUTABLE}" -cp "${S_SOURCE_DIR}" -main ${S_MAIN}
                -swf "${S_OUTPUT}" -swf-version ${S_VERSION}
                -swf-header ${S_WIDTH}:${S_HEIGHT}:${S_FPS}:${S_BGCOLOR} ${defines}
        DEPENDS ${sources} ${S_DEPENDS}
        COMMENT "Compiling the movie ${S_TARGET}"
        VERBATIM)
    add_custom_target(${S_TARGET} DEPENDS "${S_OUTPUT}")
endfunction()

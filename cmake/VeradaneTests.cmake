# SPDX-License-Identifier: Apache-2.0
# veradane_add_test(NAME SOURCES files... [LIBRARIES libs...] [FIXTURES fixtures...] [TIMEOUT s]
#                   [WEB] [NO_SANITIZE] [DESKTOP words...])
# Builds one Qt Test executable and runs it on its own Xvfb display. WEB: it runs web engines,
# each a handful of busy processes, so CTest counts it as several CPUs' worth of work.
# NO_SANITIZE: left out of the sanitizer pass. DESKTOP: what runs on that display besides the
# test (see veradane_desktop_command).
function(veradane_add_test name)
    cmake_parse_arguments(T "WEB;NO_SANITIZE" "TIMEOUT" "SOURCES;LIBRARIES;FIXTURES;DESKTOP"
                          ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test veradane_testsupport ${T_LIBRARIES})
    if(T_DESKTOP)
        veradane_add_desktop_run(${name} ${name} ${T_DESKTOP})
        set(T_NO_SANITIZE TRUE)
    else()
        add_test(NAME ${name}
                 COMMAND "${PROJECT_SOURCE_DIR}/cmake/with-xvfb.sh" $<TARGET_FILE:${name}>)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_WEB)
        set_tests_properties(${name} PROPERTIES PROCESSORS 3)
    elseif(NOT T_FIXTURES AND NOT T_NO_SANITIZE)
        # Opens no web view and needs no installed tree: built and run with sanitizers too.
        set_tests_properties(${name} PROPERTIES LABELS sanitize)
        set_property(GLOBAL APPEND PROPERTY VERADANE_SANITIZE_TESTS ${name})
    endif()
    if(T_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
endfunction()

# veradane_add_desktop_run(NAME TARGET words...)
# Runs the test executable TARGET as the CTest entry NAME on its own Xvfb display with a desktop
# on it, given by words: "openbox" (the window manager), "weston" (a Wayland compositor nested
# in the display; the test is skipped, exit 77, where weston cannot run), "sway" (the same
# with sway, a compositor without minimise), "monitors" (the
# display split into two monitors side by side). "wide" makes the display two 1280 x 1024
# screens wide, for "monitors" and for weston's two outputs ("weston" after "wide").
# "classroom" makes it one 1920 x 1080 screen, as most classroom PCs have.
function(veradane_add_desktop_run name target)
    set(wrappers)
    set(environment)
    set(weston_outputs 1)
    foreach(word ${ARGN})
        if(word STREQUAL "wide")
            list(APPEND environment "VERADANE_XVFB_SCREEN=2560x1024x24")
            set(weston_outputs 2)
        elseif(word STREQUAL "classroom")
            list(APPEND environment "VERADANE_XVFB_SCREEN=1920x1080x24")
        elseif(word STREQUAL "openbox")
            list(APPEND wrappers "${PROJECT_SOURCE_DIR}/cmake/with-openbox.sh")
        elseif(word STREQUAL "monitors")
            list(APPEND wrappers "${PROJECT_SOURCE_DIR}/cmake/with-monitors.sh")
        elseif(word STREQUAL "sway")
            list(APPEND wrappers "${PROJECT_SOURCE_DIR}/cmake/with-sway.sh")
        elseif(word STREQUAL "weston")
            list(APPEND wrappers "${PROJECT_SOURCE_DIR}/cmake/with-weston.sh" --outputs
                 ${weston_outputs})
        else()
            message(FATAL_ERROR "veradane_add_desktop_run: unknown desktop word ${word}")
        endif()
    endforeach()
    add_test(NAME ${name} COMMAND "${PROJECT_SOURCE_DIR}/cmake/with-xvfb.sh" ${wrappers}
                                  $<TARGET_FILE:${target}>)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    if(environment)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    endif()
endfunction()

# veradane_add_desktop_rerun(NAME TEST words...)
# Runs the test executable of the CTest entry TEST (of the same folder, and named as its
# target) once more as NAME, on a desktop given by words (see veradane_add_desktop_run), with
# TEST's time limit, fixtures and processor count.
function(veradane_add_desktop_rerun name test)
    veradane_add_desktop_run(${name} ${test} ${ARGN})
    foreach(property TIMEOUT FIXTURES_REQUIRED PROCESSORS)
        get_test_property(${test} ${property} value)
        if(value)
            set_tests_properties(${name} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
endfunction()

# veradane_add_test(NAME SOURCES files... [LIBRARIES libs...] [FIXTURES fixtures...] [TIMEOUT s]
#                   [WEB] [NO_SANITIZE])
# Builds one Qt Test executable and runs it on its own Xvfb display. WEB: it runs web engines,
# each a handful of busy processes, so CTest counts it as several CPUs' worth of work.
# NO_SANITIZE: left out of the sanitizer pass.
function(veradane_add_test name)
    cmake_parse_arguments(T "WEB;NO_SANITIZE" "TIMEOUT" "SOURCES;LIBRARIES;FIXTURES" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test testsupport veradane_warnings ${T_LIBRARIES})
    add_test(NAME ${name}
             COMMAND "${PROJECT_SOURCE_DIR}/cmake/with-xvfb.sh" $<TARGET_FILE:${name}>)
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

# veradane_add_test(NAME SOURCES files... [LIBRARIES libs...] [FIXTURES fixtures...] [TIMEOUT s]
#                   [WEB])
# Builds one Qt Test executable and runs it on its own Xvfb display. WEB: it runs web engines,
# each a handful of busy processes, so CTest counts it as several CPUs' worth of work.
function(veradane_add_test name)
    cmake_parse_arguments(T "WEB" "TIMEOUT" "SOURCES;LIBRARIES;FIXTURES" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test testsupport ${T_LIBRARIES})
    add_test(NAME ${name}
             COMMAND "${PROJECT_SOURCE_DIR}/cmake/with-xvfb.sh" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_WEB)
        set_tests_properties(${name} PROPERTIES PROCESSORS 3)
    endif()
    if(T_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
endfunction()

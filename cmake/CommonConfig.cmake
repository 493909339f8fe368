# SPDX-License-Identifier: Apache-2.0
# The compile settings of every target, after qBittorrent's CommonConfig: the base libraries
# (veradane_core, veradane_course, veradane_webengine) link veradane_settings PUBLIC, so
# everything built on them has it; the few targets that link none of them (the TDS stand-in,
# the test and bench support libraries) link it themselves. Warnings for all code, and for the programs' own code no
# implicit conversion of char strings to QString: tests, benches and test tools, whose tables
# are full of plain string literals, set VERADANE_TEST_CODE and keep the conversion.
# -DVERADANE_WERROR=ON (as CI builds) turns warnings into errors.
option(VERADANE_WERROR "Treat compiler warnings as errors" OFF)

add_library(veradane_settings INTERFACE)
target_compile_options(veradane_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual
    # Qt's logging macros (qCWarning(category) << ...) leave their variadic part empty.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-gnu-zero-variadic-macro-arguments>
    $<$<BOOL:${VERADANE_WERROR}>:-Werror>)
# Evaluated for the target being compiled, not for the library that passes the settings on.
target_compile_definitions(veradane_settings INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:VERADANE_TEST_CODE>>>:QT_NO_CAST_FROM_ASCII>)

# veradane_mark_test_code(DIRECTORY): sets VERADANE_TEST_CODE on every target made in
# DIRECTORY and the folders below it.
function(veradane_mark_test_code dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "UTILITY")
            set_target_properties(${target} PROPERTIES VERADANE_TEST_CODE ON)
        endif()
    endforeach()
    get_property(folders DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        veradane_mark_test_code("${folder}")
    endforeach()
endfunction()

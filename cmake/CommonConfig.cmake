# The compile settings every target links, after qBittorrent's CommonConfig: warnings for
# all code, and for the programs' own code no implicit conversion of char strings to QString.
# -DVERADANE_WERROR=ON (as CI builds) turns warnings into errors.
option(VERADANE_WERROR "Treat compiler warnings as errors" OFF)

add_library(veradane_warnings INTERFACE)
target_compile_options(veradane_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual
    # Qt's logging macros (qCWarning(category) << ...) leave their variadic part empty.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-gnu-zero-variadic-macro-arguments>
    $<$<BOOL:${VERADANE_WERROR}>:-Werror>)

add_library(veradane_settings INTERFACE)
target_link_libraries(veradane_settings INTERFACE veradane_warnings)
target_compile_definitions(veradane_settings INTERFACE QT_NO_CAST_FROM_ASCII)

# SPDX-License-Identifier: Apache-2.0
# The Debian package: `cpack -G DEB` in the build folder (./run package), checked by
# packaging/check-package.sh.
#
# The programs, BAK/ and ruffle/ keep their one-folder layout under /opt/veradane. What only
# the package installs is the component "package", left out of a plain `cmake --install`:
# config.ini as a conffile in /etc/opt/veradane (with a link to it beside the programs),
# desktop entries, icons, metainfo, manual pages, /usr/bin names and the Debian documents.

set(VERADANE_PACKAGE_PREFIX /opt/veradane)
set(VERADANE_PACKAGE_CONFIG_DIR /etc/opt/veradane)
set(VERADANE_PACKAGE_MAINTAINER "Veradane maintainers <maintainers@veradane.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(package_source "${CMAKE_CURRENT_LIST_DIR}")
set(package_build "${CMAKE_BINARY_DIR}/packaging")

# The Debian changelog names the version that project() sets; a release without its entry
# stops here rather than ship a changelog that lies.
file(STRINGS "${package_source}/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^veradane \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the first entry is not for version "
                        "${PROJECT_VERSION}: ${changelog_head}")
endif()

# Relative links, so that a tree unpacked with `dpkg-deb -x` into any folder resolves inside it.
function(veradane_package_link link_dir name target)
    file(RELATIVE_PATH relative "${link_dir}" "${target}")
    file(MAKE_DIRECTORY "${package_build}/links${link_dir}")
    file(CREATE_LINK "${relative}" "${package_build}/links${link_dir}/${name}" SYMBOLIC)
    install(FILES "${package_build}/links${link_dir}/${name}" DESTINATION "${link_dir}"
            COMPONENT package EXCLUDE_FROM_ALL)
endfunction()

install(FILES "${package_source}/config.ini" DESTINATION "${VERADANE_PACKAGE_CONFIG_DIR}"
        COMPONENT package EXCLUDE_FROM_ALL)
veradane_package_link("${VERADANE_PACKAGE_PREFIX}" config.ini
                      "${VERADANE_PACKAGE_CONFIG_DIR}/config.ini")

foreach(pair "theory;VX590_Theory" "shell;VX590" "setup;Brennock")
    list(GET pair 0 name)
    list(GET pair 1 program)
    veradane_package_link(/usr/bin veradane-${name} "${VERADANE_PACKAGE_PREFIX}/${program}")
    install(FILES "${package_source}/desktop/org.veradane.${name}.desktop"
            DESTINATION /usr/share/applications COMPONENT package EXCLUDE_FROM_ALL)
    foreach(size 48 128 256)
        install(FILES "${package_source}/icons/veradane-${name}-${size}.png"
                DESTINATION /usr/share/icons/hicolor/${size}x${size}/apps
                RENAME veradane-${name}.png COMPONENT package EXCLUDE_FROM_ALL)
    endforeach()
    configure_file("${package_source}/man/veradane-${name}.1.in"
                   "${package_build}/veradane-${name}.1" @ONLY)
    list(APPEND package_gzipped "${package_build}/veradane-${name}.1")
    install(FILES "${package_build}/veradane-${name}.1.gz" DESTINATION /usr/share/man/man1
            COMPONENT package EXCLUDE_FROM_ALL)
endforeach()
install(FILES "${package_source}/org.veradane.theory.metainfo.xml"
        DESTINATION /usr/share/metainfo COMPONENT package EXCLUDE_FROM_ALL)

configure_file("${package_source}/changelog" "${package_build}/changelog" COPYONLY)
list(APPEND package_gzipped "${package_build}/changelog")
foreach(file IN LISTS package_gzipped)
    # -n: no name or date in the header, so the package is the same from one build to the next.
    add_custom_command(OUTPUT "${file}.gz" COMMAND gzip -9nkf "${file}" DEPENDS "${file}"
                       VERBATIM)
    list(APPEND package_gz_outputs "${file}.gz")
endforeach()
add_custom_target(package_documents ALL DEPENDS ${package_gz_outputs})
install(FILES "${package_source}/copyright" "${package_build}/changelog.gz"
        DESTINATION /usr/share/doc/veradane COMPONENT package EXCLUDE_FROM_ALL)
install(FILES "${package_source}/lintian-overrides" DESTINATION /usr/share/lintian/overrides
        RENAME veradane COMPONENT package EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veradane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Veradane")
set(CPACK_PACKAGE_CONTACT "${VERADANE_PACKAGE_MAINTAINER}")
# Absolute destinations (/usr, /etc) need DESTDIR; the programs' "." is the prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "${VERADANE_PACKAGE_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME veradane)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERADANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load at run time and dpkg-shlibdeps cannot see: the ODBC driver plugin
# and FreeTDS (odbcinst registers it), the Chinese font, Qt's zh_CN texts ("确定") and the
# SVG plugins that draw Brennock's button glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-odbc, unixodbc, odbcinst, tdsodbc, fonts-noto-cjk, qt6-translations-l10n, libqt6svg6")
# Native Wayland sessions (Debian's GNOME): without Qt's Wayland plugin the programs run only
# through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "classroom courseware for car-insurance claims handling (车险理赔教学课件)
The Veradane classroom package: VX590_Theory, the full-screen courseware
player with its seventeen lessons; VX590, the window on the course's web
application; and Brennock, the administrator's settings dialog. The player
and the shell start only when the SQL Server named in
/etc/opt/veradane/config.ini accepts the configured login;
`veradane-theory --check` tests that from a terminal.

Veradane 车险理赔教学软件：VX590_Theory 全屏课件播放器（十七节课），
VX590 课程网络应用窗口，Brennock 管理员设置对话框。播放器和客户端只有在
/etc/opt/veradane/config.ini 指定的 SQL Server 接受登录时才会启动；
在终端运行 `veradane-theory --check` 可以检查。")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${package_source}/deb/postinst"
    "${package_source}/deb/postrm" "${package_source}/deb/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

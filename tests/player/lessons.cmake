# SPDX-License-Identifier: Apache-2.0
# The lessons' tests: the file format, the packer, the dispatch, the lesson window.
find_package(ZLIB REQUIRED) # the tests deflate their own zlib bombs
veradane_add_test(tst_lessonfile SOURCES tst_lessonfile.cpp LIBRARIES veradane_course ZLIB::ZLIB)

# Its runs of lessonpack are held to 128 MiB of data, which AddressSanitizer's shadow exceeds.
veradane_add_test(tst_lessonpack SOURCES tst_lessonpack.cpp
                  LIBRARIES veradane_course ZLIB::ZLIB NO_SANITIZE)
add_dependencies(tst_lessonpack lessonpack course)
target_compile_definitions(tst_lessonpack PRIVATE
    LESSONPACK="$<TARGET_FILE:lessonpack>"
    COURSE_DIR="${VERADANE_COURSE_DIR}"
    LESSON12_SWF="${VERADANE_COURSE_SWF_DIR}/Lesson12.swf")

veradane_add_test(tst_coursecommand SOURCES tst_coursecommand.cpp LIBRARIES veradane_player)
veradane_add_test(tst_dispatch SOURCES tst_dispatch.cpp LIBRARIES veradane_player)

veradane_add_test(tst_lessonwindow SOURCES tst_lessonwindow.cpp
                  LIBRARIES veradane_player FIXTURES stage TIMEOUT 300 WEB)
# The next lesson read by the waiting loader before its request.
veradane_add_test(tst_lessonprepared SOURCES tst_lessonprepared.cpp
                  LIBRARIES veradane_player FIXTURES stage TIMEOUT 300 WEB)

# The installed player and course, driven from outside with the mouse, watched on the screen.
veradane_add_test(tst_coursewalk SOURCES tst_coursewalk.cpp
                  LIBRARIES veradane_course FIXTURES stage TIMEOUT 300 WEB)
# The same on two CPUs, alone, so that nothing else takes them from it.
add_test(NAME tst_coursewalk_two_cores
         COMMAND "${PROJECT_SOURCE_DIR}/cmake/on-two-cores.sh" $<TARGET_FILE:tst_coursewalk>)
set_tests_properties(tst_coursewalk_two_cores PROPERTIES
    TIMEOUT 300 FIXTURES_REQUIRED stage RUN_SERIAL TRUE)

# The main window's dispatch with real lesson windows: MINI and restore, the lessons' chain.
# Its failing lessons are built with the loader's tests (see CMakeLists.txt).
veradane_add_test(tst_lessonmainwindow SOURCES tst_lessonmainwindow.cpp
                  LIBRARIES veradane_player veradane_course FIXTURES stage TIMEOUT 300 WEB)
veradane_add_desktop_rerun(tst_lessonmainwindow_openbox tst_lessonmainwindow openbox)

# Lessons of later Flash versions through the loader: the same movie built at several
# versions, named by the SWF version in its header (Haxe's -swf-version is Flash Player's).
set(version_movies_dir "${CMAKE_CURRENT_BINARY_DIR}/versions")
set(version_movie_targets)
foreach(pair 9:9 10:10 14:11.1 32:21)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 swf_version)
    list(GET pair 1 flash_version)
    veradane_add_swf(TARGET version_lesson_${swf_version} MAIN VersionLesson
                     OUTPUT "${version_movies_dir}/VersionLesson${swf_version}.swf"
                     SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/movies/versions"
                     VERSION ${flash_version} DEFINES dontWaitStage)
    list(APPEND version_movie_targets version_lesson_${swf_version})
endforeach()
veradane_add_test(tst_lessonversions SOURCES tst_lessonversions.cpp
                  LIBRARIES veradane_player veradane_course TIMEOUT 300 WEB)
add_dependencies(tst_lessonversions ${version_movie_targets})
target_compile_definitions(tst_lessonversions PRIVATE
    VERSION_MOVIES_DIR="${version_movies_dir}/"
    VERADANE_RUFFLE_DIR="${VERADANE_RUFFLE_DIR}/")

# SPDX-License-Identifier: Apache-2.0
# Lessons: the lesson window, the command dispatch, the loader movie and the demo course.
# Included at the end of player/CMakeLists.txt, once veradane_player exists.

target_sources(veradane_player PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AC_1.cpp ${CMAKE_CURRENT_LIST_DIR}/AC_1.h
    ${CMAKE_CURRENT_LIST_DIR}/CourseCommand.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/Dispatcher.cpp ${CMAKE_CURRENT_LIST_DIR}/Dispatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/LessonPlayers.cpp ${CMAKE_CURRENT_LIST_DIR}/LessonPlayers.h)
target_link_libraries(veradane_player PUBLIC veradane_course)

# The loader movie, embedded in the program as :/movies/Load1.swf.
set(VERADANE_LOAD1_SWF "${CMAKE_CURRENT_BINARY_DIR}/movies/Load1.swf")
veradane_add_swf(TARGET load1_swf MAIN Load1 OUTPUT "${VERADANE_LOAD1_SWF}"
                 SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/assets/Load1"
                 WIDTH 1024 HEIGHT 768 FPS 24 BGCOLOR FFFFFF VERSION 21 # SWF 32: lessons get the loader's API
                 DEFINES lesson_prefix_length=${VERADANE_LESSON_PREFIX_LENGTH})
set_source_files_properties("${VERADANE_LOAD1_SWF}" PROPERTIES GENERATED TRUE)
qt_add_resources(veradane_player load1 PREFIX "/movies" BASE "${CMAKE_CURRENT_BINARY_DIR}/movies"
                 FILES "${VERADANE_LOAD1_SWF}")
add_dependencies(veradane_player load1_swf)

# veradane_add_course(TARGET name OUTPUT_DIR dir [DEFINES k=v ...])
# Builds the course table's lesson movies from course/ and packs each into OUTPUT_DIR/NN.bak.
function(veradane_add_course)
    cmake_parse_arguments(C "" "TARGET;OUTPUT_DIR" "DEFINES" ${ARGN})
    set(course_source "${PROJECT_SOURCE_DIR}/course")
    set(packed)
    foreach(code IN LISTS VERADANE_COURSE_LESSONS)
        set(swf "${CMAKE_CURRENT_BINARY_DIR}/${C_TARGET}/Lesson${code}.swf")
        # dontWaitStage: Haxe's start-up would otherwise pin the loader's stage to the top left.
        veradane_add_swf(TARGET ${C_TARGET}_${code} MAIN Lesson OUTPUT "${swf}"
                         SOURCE_DIR "${course_source}"
                         DEFINES lesson=${code} lesson_next=${VERADANE_LESSON_NEXT_${code}}
                                 ${VERADANE_LESSON_HAXE_DEFINES} dontWaitStage ${C_DEFINES})
        set(bak "${C_OUTPUT_DIR}/${code}.bak")
        add_custom_command(OUTPUT "${bak}"
                           COMMAND "${CMAKE_COMMAND}" -E make_directory "${C_OUTPUT_DIR}"
                           COMMAND lessonpack pack "${swf}" "${bak}"
                           DEPENDS "${swf}" lessonpack
                           COMMENT "Packing lesson ${code}"
                           VERBATIM)
        list(APPEND packed "${bak}")
    endforeach()
    add_custom_target(${C_TARGET} ALL DEPENDS ${packed})
    set_property(TARGET ${C_TARGET} PROPERTY LESSON_FILES "${packed}")
endfunction()

# The demo course, beside the program in the build tree and in the installed folder.
set(VERADANE_COURSE_DIR "${CMAKE_CURRENT_BINARY_DIR}/BAK" CACHE INTERNAL "")
set(VERADANE_COURSE_SWF_DIR "${CMAKE_CURRENT_BINARY_DIR}/course" CACHE INTERNAL "")
veradane_add_course(TARGET course OUTPUT_DIR "${VERADANE_COURSE_DIR}")
get_property(course_files TARGET course PROPERTY LESSON_FILES)
install(FILES ${course_files} DESTINATION BAK)

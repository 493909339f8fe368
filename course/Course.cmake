# SPDX-License-Identifier: Apache-2.0
# Derives from the course table in the top-level CMakeLists.txt (VERADANE_COURSE_LESSONS,
# VERADANE_LESSON_BUTTONS, VERADANE_LESSON_MARK, VERADANE_LESSON_MARK_COLOUR) what the lesson
# table's generated header (CourseTable.h.in) and the demo lessons' Haxe build are given.
# Included from the top level, so that every directory sees the results.
#
# A code's first digit is its group, the second its number within the group. A group opens
# at its first lesson with "GroupG"; every lesson opens with "ClassG_L".

function(veradane_derive_course)
    set(codes ${VERADANE_COURSE_LESSONS})
    if(NOT codes)
        message(FATAL_ERROR "Course: VERADANE_COURSE_LESSONS is empty")
    endif()

    set(previous_group 0)
    set(previous_number 0)
    set(group_entries)
    set(class_entries)
    foreach(code IN LISTS codes)
        if(NOT code MATCHES "^([1-9])([1-9])$")
            message(FATAL_ERROR "Course: lesson code ${code} is not two digits from 1 to 9")
        endif()
        set(group ${CMAKE_MATCH_1})
        set(number ${CMAKE_MATCH_2})
        # The next buttons and the dispatch's arguments need groups and lessons in order.
        if(group EQUAL previous_group)
            math(EXPR expected "${previous_number} + 1")
        else()
            math(EXPR expected_group "${previous_group} + 1")
            if(NOT group EQUAL expected_group)
                message(FATAL_ERROR "Course: lesson ${code} follows group ${previous_group}")
            endif()
            set(expected 1)
            list(APPEND group_entries "{\"Group${group}\", ${code}}")
        endif()
        if(NOT number EQUAL expected)
            message(FATAL_ERROR "Course: lesson ${code} is not lesson ${expected} of its group")
        endif()
        list(APPEND class_entries "{\"Class${group}_${number}\", ${code}}")
        set(previous_group ${group})
        set(previous_number ${number})
    endforeach()

    # Each lesson's next command, "command:argument": the next lesson within its group, the
    # next group after a group's last lesson, the menu after the course's last lesson.
    list(LENGTH codes count)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        list(GET codes ${index} code)
        string(SUBSTRING ${code} 0 1 group)
        set(next_command "Return:")
        if(index LESS last)
            math(EXPR next_index "${index} + 1")
            list(GET codes ${next_index} next)
            string(SUBSTRING ${next} 0 1 next_group)
            string(SUBSTRING ${next} 1 1 next_number)
            if(next_group EQUAL group)
                set(next_command "Class:Class${next_group}_${next_number}")
            else()
                set(next_command "Group:Group${next_group}")
            endif()
        endif()
        set(VERADANE_LESSON_NEXT_${code} "${next_command}" PARENT_SCOPE)
    endforeach()

    list(LENGTH VERADANE_LESSON_BUTTONS buttons)
    if(NOT buttons EQUAL 4)
        message(FATAL_ERROR "Course: VERADANE_LESSON_BUTTONS needs four buttons")
    endif()
    foreach(rect IN LISTS VERADANE_LESSON_BUTTONS VERADANE_LESSON_MARK)
        if(NOT rect MATCHES "^[0-9]+,[0-9]+,[0-9]+,[0-9]+$")
            message(FATAL_ERROR "Course: ${rect} is not left,top,width,height")
        endif()
    endforeach()
    if(NOT VERADANE_LESSON_MARK_COLOUR MATCHES "^[0-9]+,[0-9]+,[0-9]+$")
        message(FATAL_ERROR "Course: VERADANE_LESSON_MARK_COLOUR is not step,green,blue")
    endif()

    # For CourseTable.h.in.
    list(JOIN codes ", " text)
    set(VERADANE_COURSE_CODES_CXX "${text}" PARENT_SCOPE)
    list(JOIN group_entries ", " text)
    set(VERADANE_COURSE_GROUPS_CXX "${text}" PARENT_SCOPE)
    list(JOIN class_entries ", " text)
    set(VERADANE_COURSE_CLASSES_CXX "${text}" PARENT_SCOPE)
    list(TRANSFORM VERADANE_LESSON_BUTTONS PREPEND "{" OUTPUT_VARIABLE rects)
    list(TRANSFORM rects APPEND "}")
    list(JOIN rects ", " text)
    set(VERADANE_LESSON_BUTTONS_CXX "${text}" PARENT_SCOPE)

    # What every demo lesson is built with besides its own code and next command. The menu's
    # entry opens the first group, where a lesson that goes round the course goes on.
    list(GET codes 0 first)
    string(SUBSTRING ${first} 0 1 first_group)
    list(JOIN VERADANE_LESSON_BUTTONS ":" buttons_text)
    set(VERADANE_LESSON_HAXE_DEFINES
        course_start=Group:Group${first_group}
        lesson_buttons=${buttons_text}
        lesson_mark=${VERADANE_LESSON_MARK}
        lesson_mark_colour=${VERADANE_LESSON_MARK_COLOUR}
        PARENT_SCOPE)
endfunction()

veradane_derive_course()

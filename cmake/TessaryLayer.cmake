# The .cpp (or other `extension`) files directly inside `dir` and inside each of its `subdirs`.
function(tessary_glob_layer_files result dir subdirs extension)
    set(patterns "${dir}/*.${extension}")
    foreach(subdir IN LISTS subdirs)
        list(APPEND patterns "${dir}/${subdir}/*.${extension}")
    endforeach()
    file(GLOB files CONFIGURE_DEPENDS ${patterns})
    set(${result} ${files} PARENT_SCOPE)
endfunction()

# One static library per layer: every .h/.cpp directly inside the layer's folder belongs to it,
# and those inside the sub-folders named by SUBDIRS (a layer's parts); other sub-folders are
# layers of their own. A layer without sources yet is an interface target, so that the dependency
# graph stands before the code does.
function(tessary_add_layer name)
    cmake_parse_arguments(ARG "" "DIR" "SUBDIRS;DEPS;PRIVATE_DEPS" ${ARGN})
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
    tessary_glob_layer_files(sources "${dir}" "${ARG_SUBDIRS}" cpp)
    tessary_glob_layer_files(headers "${dir}" "${ARG_SUBDIRS}" h)
    set(target Tessary${name})
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE tessary_build_flags ${ARG_PRIVATE_DEPS})
        # Sources of the product never build QStrings from plain char literals by accident.
        target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
    add_library(Tessary::${name} ALIAS ${target})
endfunction()

# One test executable per layer, from every .cpp in tests/<dir> and in the sub-folders named by
# SUBDIRS (the layer's parts, as in the sources).
function(tessary_add_layer_tests name)
    cmake_parse_arguments(ARG "" "DIR;MAIN" "SUBDIRS;DEPS" ${ARGN})
    tessary_glob_layer_files(sources "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}" "${ARG_SUBDIRS}" cpp)
    if(NOT sources)
        return()
    endif()
    set(target tests_${name})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} ${ARG_MAIN} tessary_test_support tessary_build_flags
        GTest::gtest GTest::gmock Qt6::Test)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

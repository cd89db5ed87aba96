# One static library per layer: every .h/.cpp directly inside the layer's folder belongs to it
# (sub-folders are layers of their own). A layer without sources yet is an interface target,
# so that the dependency graph stands before the code does.
function(tessary_add_layer name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}")
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${dir}/*.h")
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

# One test executable per layer, from every .cpp in tests/<dir>.
function(tessary_add_layer_tests name)
    cmake_parse_arguments(ARG "" "DIR;MAIN" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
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

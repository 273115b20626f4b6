# Per-target compiler settings: warnings, warnings-as-errors and sanitizers.
function(corvanel_configure_target target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Woverloaded-virtual)
    if(CORVANEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(CORVANEL_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${CORVANEL_SANITIZE} -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=all)
        # GCC's flow analysis gives false alarms on the code the sanitizers add.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
        endif()
        target_link_options(${target} PRIVATE -fsanitize=${CORVANEL_SANITIZE})
    endif()
endfunction()

# A GoogleTest program for one library, registered case by case with CTest.
function(corvanel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    corvanel_configure_target(${name})
    set(test_home ${CMAKE_BINARY_DIR}/test-home/${name})
    # Tests never see the user's own settings or home folder.
    set(environment
        QT_QPA_PLATFORM=offscreen
        HOME=${test_home}
        XDG_CONFIG_HOME=${test_home}/config
        XDG_DATA_HOME=${test_home}/data
        XDG_CACHE_HOME=${test_home}/cache
        XDG_RUNTIME_DIR=${test_home}/run
        CORVANEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        ${ARG_ENVIRONMENT})
    file(MAKE_DIRECTORY ${test_home}/run)
    file(CHMOD ${test_home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    # Every run goes through "cmake -E env", discovery included, so no case escapes the isolation.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${environment}")
    # Cases are listed when ctest runs, not as a build step: a listing run starts Qt like any test, and
    # under the sanitizers it must see the same options and suppressions as the tests themselves.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()

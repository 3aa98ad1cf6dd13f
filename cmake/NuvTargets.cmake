# One library target per layer folder. Sources are picked up from the folder
# and its feature folders, so adding a file needs no edit here.
# A folder without .cpp files yet becomes an INTERFACE target so that users can
# already link it.
function(nuv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  # The folder and its feature folders, but not a folder below that is a
  # target of its own (has a CMakeLists.txt).
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(nested ${nested_lists})
    get_filename_component(nested_dir ${nested} DIRECTORY)
    set(kept "")
    foreach(source ${sources})
      string(FIND "${source}" "${nested_dir}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest program per test folder, named after the folder.
# Tests run with the paths of the project's tools and oracles in their environment.
# LABELS marks every test of the folder (`ctest -LE gui` leaves out the program tests).
function(nuv_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} nuv_test_support GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # gtest_discover_tests passes only the first item of a list-valued property
  # on to the tests it finds, so the environment is set by a second script
  # that ctest runs after the discovery script.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  set(test_env ${NUV_TEST_ENV} ${ARG_ENV})
  set(labels "")
  if(ARG_LABELS)
    set(labels " LABELS [==[${ARG_LABELS}]==]")
  endif()
  file(GENERATE OUTPUT ${env_script} CONTENT
    "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${test_env}]==]${labels})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()

# Helpers shared by every subsystem folder.

# wexel_library(<target> [DEPS <libs>...] [SOURCES <extra>...])
# One static library per folder, made of the folder's own .cpp files (not its
# subfolders': a subfolder is a subsystem of its own). Includes are rooted at the
# top of the tree ("core/CharString.h").
function(wexel_library target)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT _srcs AND NOT A_SOURCES)
    # A folder whose first sources have not landed yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${target} STATIC ${_srcs} ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# wexel_test(<target> [DEPS <libs>...] [WHOLE <libs>...])
# One GoogleTest executable made of the folder's test files. WHOLE libraries are
# linked whole so that their load-time registrations survive.
function(wexel_test target)
  cmake_parse_arguments(A "" "" "DEPS;WHOLE;SOURCES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs AND NOT A_SOURCES)
    return()
  endif()
  add_executable(${target} ${_srcs} ${A_SOURCES})
  set(_whole)
  foreach(_lib IN LISTS A_WHOLE)
    list(APPEND _whole "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${_whole} ${A_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  include(GoogleTest)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "WEXEL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# wexel_bench(<target> SOURCES <files>... [DEPS <libs>...])
function(wexel_bench target)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} wexel_bench_support Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY WEXEL_BENCHMARKS ${target})
endfunction()

# Helpers shared by every subsystem folder.

# wexel_library_pch()
# The precompiled headers that the libraries and the benchmarks reuse, all but the product's signal
# path (product/dsp, product/engines, product/filter), which builds on its own includes: with the
# header the compiler inlines and orders some of its functions differently, and its output must keep
# its bits. (The product's other folders make the same machine code either way; they save about a
# second a file.) The header holds the standard headers most of their files parse, about a
# second of each file's compile, and Boost's hash containers, which our core headers use and which
# alone cost about a second more. One for the libraries and one for the benchmarks' executables,
# whose objects are not position-independent alike. No header of our own, so that a missing
# include of ours still fails. Made once, after Threads is found: its flags are part of those
# a reused header must share. WEXEL_LIBRARY_PCH off (the sanitized tree) compiles every file on
# its own includes, so that a missing standard include fails there. GCC only: clang holds a
# reused header to the file's macro definitions, which differ between our libraries.
option(WEXEL_LIBRARY_PCH "The libraries outside the product's signal path and the benchmarks reuse precompiled headers" ON)
function(wexel_library_pch)
  if(NOT WEXEL_LIBRARY_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(_lib_src ${CMAKE_BINARY_DIR}/wexel_library_pch.cpp)
  file(CONFIGURE OUTPUT ${_lib_src} CONTENT "// Holds the precompiled header the libraries share.\n")
  add_library(wexel_library_pch STATIC ${_lib_src})
  set(_bench_src ${CMAKE_BINARY_DIR}/wexel_bench_pch.cpp)
  file(CONFIGURE OUTPUT ${_bench_src}
       CONTENT "// Holds the precompiled header the benchmarks share; it runs nothing.\nint main() { return 0; }\n")
  add_executable(wexel_bench_pch EXCLUDE_FROM_ALL ${_bench_src})
  foreach(_origin wexel_library_pch wexel_bench_pch)
    target_link_libraries(${_origin} PRIVATE Threads::Threads)
    target_precompile_headers(${_origin} PRIVATE
      <algorithm> <array> <atomic> <bitset> <cassert> <chrono> <cmath> <complex> <condition_variable>
      <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional> <iterator> <limits> <list> <map>
      <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string> <string_view> <system_error>
      <thread> <tuple> <type_traits> <typeindex> <unordered_map> <utility> <variant> <vector>
      <boost/unordered_map.hpp> <boost/unordered_set.hpp>)
  endforeach()
endfunction()

# Source files are compiled a few to a translation unit: what they share (the framework's inline
# code, the standard and test libraries' templates) is then generated once per group instead of once
# per file, which saves a third of a test folder's compile and two thirds of a library's. The
# sanitized tree compiles each file on its own, so that a file leaning on an include or a helper of
# another file in its group fails there. Two files of a folder cannot define local helpers under
# one name: a library's files outside product/ share such a helper through a header or name theirs
# apart (any two may share a group), a test file keeps its helpers in a namespace of its own. In
# the product's libraries a file that builds a kernel at every level of the vector layer (it
# includes SimdKernels.h) compiles alone: grouped, the other files' functions could be inlined into
# its wide levels. Grouping follows the files' text at configure time: a file that starts or stops
# building a kernel counts from the next configure. The libraries outside product/ group twelve
# files, which saved about 40 s of compile against six; an edit then recompiles twelve. A test
# executable groups up to 24 files in groups of even size, which took the tests' compile from about
# 1,020 to 570 step-seconds against six (the X11 ones grouped too); twelve cost 7 % more, a whole
# folder in one group 3 % less but made the slowest steps twice as long.
option(WEXEL_TEST_UNITY "Compile the test files in groups" ON)
option(WEXEL_LIBRARY_UNITY "Compile the files of the libraries in groups" ON)
set(WEXEL_UNITY_BATCH 6 CACHE STRING "Source files per group")
set(WEXEL_LIBRARY_UNITY_BATCH 12 CACHE STRING "Source files per group of the libraries outside product/")
set(WEXEL_TEST_UNITY_BATCH 24 CACHE STRING "Most source files per group of the tests")

# wexel_library(<target> [REGISTERS] [DEPS <libs>...] [SOURCES <extra>...])
# One static library per folder, made of the folder's own .cpp files (not its
# subfolders': a subfolder is a subsystem of its own). Includes are rooted at the
# top of the tree ("core/CharString.h").
# REGISTERS: the library registers factories at load time, so it is linked whole
# wherever it is used (directly or through other libraries), and no executable has
# to list it. The archive itself is <target>_archive (for target_* commands that
# add sources or private settings); <target> is what every user links.
function(wexel_library target)
  cmake_parse_arguments(A "REGISTERS" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT _srcs AND NOT A_SOURCES)
    # A folder whose first sources have not landed yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS} Threads::Threads)
    return()
  endif()
  set(_archive ${target})
  if(A_REGISTERS)
    set(_archive ${target}_archive)
  endif()
  add_library(${_archive} STATIC ${_srcs} ${A_SOURCES})
  target_include_directories(${_archive} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${_archive} PUBLIC ${A_DEPS} Threads::Threads)
  file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(WEXEL_LIBRARY_UNITY)
    # (GCC sees a grouped file as an included one and warns of every class it derives from a local one.)
    set(_batch ${WEXEL_LIBRARY_UNITY_BATCH})
    if(_folder MATCHES "^product(/|$)")
      set(_batch ${WEXEL_UNITY_BATCH})
    endif()
    set_target_properties(${_archive} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${_batch})
    target_compile_options(${_archive} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
    if(_folder MATCHES "^product(/|$)")
      foreach(_src IN LISTS _srcs)
        file(STRINGS ${_src} _kernel REGEX "#include \"product/dsp/simd/SimdKernels\\.h\"" LIMIT_COUNT 1)
        if(_kernel)
          set_source_files_properties(${_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
  endif()
  if(TARGET wexel_library_pch AND NOT _folder MATCHES "^product/(dsp|engines|filter)(/|$)")
    # (CMake adds -Winvalid-pch: a header the compiler cannot use is parsed as text, with a warning.)
    target_precompile_headers(${_archive} REUSE_FROM wexel_library_pch)
  endif()
  if(A_REGISTERS)
    # Every path to the archive goes through this one link item, so it is always
    # linked whole, once.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_archive}>")
  endif()
endfunction()


# ctest lists each test executable's tests when it starts, and again whenever the executable is
# newer than its list; listing after the link held a build job while each binary ran, the X11 ones
# under an X server of their own. This reaches every GoogleTest executable of the tree.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# wexel_group_tests(<targets>...)
# Test executables compile their files in groups and reuse the folder's precompiled header; an
# executable made by hand (the X11 ones) calls this itself.
function(wexel_group_tests)
  foreach(_target IN LISTS ARGN)
    if(WEXEL_TEST_UNITY)
      # Groups of even size: thirteen files make two groups of seven and six, not twelve and one.
      set(_batch ${WEXEL_TEST_UNITY_BATCH})
      get_target_property(_sources ${_target} SOURCES)
      list(FILTER _sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH _sources _count)
      if(_batch GREATER 0 AND _count GREATER _batch)
        math(EXPR _groups "(${_count} + ${_batch} - 1) / ${_batch}")
        math(EXPR _batch "(${_count} + ${_groups} - 1) / ${_groups}")
      endif()
      # Xlib's event name, seen by the files after one that includes it, hides the skin exposure's
      # method; no test reads that event.
      set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${_batch}
                            UNITY_BUILD_CODE_AFTER_INCLUDE "#undef Expose")
      target_compile_options(${_target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
    endif()
    if(WEXEL_TEST_PCH)
      target_precompile_headers(${_target} REUSE_FROM ${WEXEL_TEST_PCH})
    endif()
  endforeach()
endfunction()

# wexel_test(<target> [SIMD_LEVELS] [NO_LEAK_CHECK] [LABEL <label>] [DEPS <libs>...] [WHOLE <libs>...])
# One GoogleTest executable made of the folder's test files. WHOLE libraries are
# linked whole so that their load-time registrations survive (only for a library
# not made with wexel_library REGISTERS, which is linked whole anyway). SIMD_LEVELS runs the
# tests once more at each lower level of the vector layer (names ending ".scalar",
# ".sse2"), so that every build of the wide kernels is tested on this machine; LEVEL_FILTER (a
# GoogleTest filter) leaves out of those runs the tests that do not depend on the level. LABEL
# gives every test of the executable a CTest label. NO_LEAK_CHECK turns the sanitizer's leak
# check off for tests that load foreign libraries which unload libraries of their own (what
# those keep for the process can then no longer be told from a leak).
function(wexel_test target)
  cmake_parse_arguments(A "SIMD_LEVELS;NO_LEAK_CHECK" "LEVEL_FILTER;LABEL" "DEPS;WHOLE;SOURCES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs AND NOT A_SOURCES)
    return()
  endif()
  add_executable(${target} ${_srcs} ${A_SOURCES})
  wexel_group_tests(${target})
  set(_whole)
  foreach(_lib IN LISTS A_WHOLE)
    list(APPEND _whole "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${_whole} ${A_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  include(GoogleTest)
  set(_labels)
  if(A_LABEL)
    set(_labels LABELS ${A_LABEL})
  endif()
  if(A_NO_LEAK_CHECK)
    list(APPEND _labels ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "WEXEL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" ${_labels})
  if(A_SIMD_LEVELS AND NOT QOR_SIMD_SCALAR_ONLY)
    set(_filter)
    if(A_LEVEL_FILTER)
      set(_filter TEST_FILTER "${A_LEVEL_FILTER}")
    endif()
    foreach(_level scalar sse2)
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_SUFFIX ".${_level}" ${_filter}
                           PROPERTIES ENVIRONMENT "WEXEL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
                           ENVIRONMENT_MODIFICATION "QOR_SIMD_LEVEL=set:${_level}")
    endforeach()
  endif()
endfunction()

# wexel_bench(<target> SOURCES <files>... [DEPS <libs>...])
function(wexel_bench target)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  # A sanitized tree builds the benchmarks only when asked for by name: they are never run
  # there, and each links the whole product.
  if(WEXEL_BUILD_BENCHMARKS)
    add_executable(${target} ${A_SOURCES})
  else()
    add_executable(${target} EXCLUDE_FROM_ALL ${A_SOURCES})
  endif()
  target_link_libraries(${target} PRIVATE ${A_DEPS} wexel_testing Threads::Threads)
  if(TARGET wexel_bench_pch)
    target_precompile_headers(${target} REUSE_FROM wexel_bench_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY WEXEL_BENCHMARKS ${target})
endfunction()

# wexel_plugin_module(<target> SOURCES <files>... [DEPS <libs>...] [WHOLE <libs>...]
#                     EXPORTS <symbols>... [ORDER <file>])
# A plug-in shared library (a MODULE, no "lib" prefix) that keeps every symbol
# private except the listed entry points, so that two of our builds loaded in one
# host share no registry, table or static: hidden visibility, no GNU unique
# symbols (a GCC flag; clang makes none), symbols of static libraries not exported,
# references bound inside the module, and a generated version script exporting only EXPORTS. WHOLE libraries
# are linked whole so that their load-time registrations survive. ORDER names the functions and
# data, one symbol a line, that lld lays out first and together in their sections (the builds that
# link with lld, which give every function and object a section of its own).
function(wexel_plugin_module target)
  cmake_parse_arguments(A "" "ORDER" "SOURCES;DEPS;WHOLE;EXPORTS" ${ARGN})
  if(NOT A_EXPORTS)
    message(FATAL_ERROR "wexel_plugin_module(${target}): EXPORTS names no entry point")
  endif()
  add_library(${target} MODULE ${A_SOURCES})
  # No run path: a module finds what it loads itself beside itself.
  set_target_properties(${target} PROPERTIES PREFIX "" SKIP_BUILD_RPATH ON)

  list(JOIN A_EXPORTS ";\n    " _symbols)
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  file(CONFIGURE OUTPUT ${_script} CONTENT "{\n  global:\n    ${_symbols};\n  local:\n    *;\n};\n")

  set(_whole)
  foreach(_lib IN LISTS A_WHOLE)
    list(APPEND _whole "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${_whole} ${A_DEPS} Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden
                         $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  # A libFuzzer build instruments the module, whose checker runtime the loading fuzzer
  # provides: only there may the module leave symbols undefined.
  set(_no_undefined -Wl,--no-undefined)
  if(WEXEL_FUZZ)
    set(_no_undefined)
  endif()
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic ${_no_undefined}
                      "-Wl,--version-script=${_script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_script})
  if(A_ORDER AND NOT WEXEL_SANITIZE)
    target_link_options(${target} PRIVATE "-Wl,--symbol-ordering-file=${A_ORDER}" -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${A_ORDER})
  endif()
endfunction()

# wexel_strip_module(<target> <module file> <debug file>)
# Plain builds ship a plug-in module stripped, its debug information in <debug file> (found
# through the module's debug link); sanitized builds keep it inside for their reports.
function(wexel_strip_module target module debug)
  if(WEXEL_SANITIZE OR CMAKE_CXX_FLAGS MATCHES "sanitize")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug "${module}" "${debug}"
    COMMAND ${CMAKE_OBJCOPY} --strip-unneeded "--add-gnu-debuglink=${debug}" "${module}"
    VERBATIM)
endfunction()

# wexel_module_data_folder(<target> <folder>)
# Fills a plug-in module's data folder from the factory content the build made
# (${CMAKE_BINARY_DIR}/factory-data, target product_factory_data) whenever <target> is
# built; the folder is made afresh so that no file removed from the content stays behind.
function(wexel_module_data_folder target folder)
  add_custom_target(${target}_data ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_BINARY_DIR}/factory-data" "${folder}"
    COMMENT "Filling ${folder}"
    VERBATIM)
  add_dependencies(${target}_data product_factory_data)
  add_dependencies(${target} ${target}_data)
endfunction()

# Shared build settings and the helpers every folder uses to add libraries, tests and fuzzers.

add_compile_options(-Wall -Wextra)
if(ROSTELLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ROSTELLE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

# rostelle_add_test(NAME SOURCES a_test.cpp ... LIBS lib ... [LABELS core|gui|e2e])
# Builds one GoogleTest executable and registers each of its tests with ctest.
function(rostelle_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ROSTELLE_FUZZ)
    return()
  endif()
  if(NOT T_LABELS)
    set(T_LABELS core)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# rostelle_add_fuzzer(NAME SOURCES x_fuzz.cpp LIBS lib ...): a libFuzzer target, only in fuzz builds.
function(rostelle_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ROSTELLE_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY ROSTELLE_FUZZERS ${name})
endfunction()

# Locks as on a network share, for the sharing tests: one preloaded library per share kind
# (tests/integrity/net_locks_shim.cpp), in testing/. Not with a sanitizer, whose runtime must
# be loaded first, nor in fuzz builds.
set(ROSTELLE_NET_FILE_SYSTEMS nfs smb)
function(rostelle_add_net_locks_shims)
  if(ROSTELLE_FUZZ OR ROSTELLE_SANITIZE)
    return()
  endif()
  foreach(fs IN LISTS ROSTELLE_NET_FILE_SYSTEMS)
    add_library(net_locks_${fs} MODULE ${PROJECT_SOURCE_DIR}/tests/integrity/net_locks_shim.cpp)
    string(COMPARE EQUAL ${fs} smb smb)
    target_compile_definitions(net_locks_${fs} PRIVATE NET_LOCKS_SMB=$<BOOL:${smb}>)
    target_link_libraries(net_locks_${fs} PRIVATE ${CMAKE_DL_LIBS})
    set_target_properties(net_locks_${fs} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/testing)
  endforeach()
endfunction()
# The preloaded library for share kind FS.
function(rostelle_net_locks_shim fs out)
  set(${out} ${PROJECT_BINARY_DIR}/testing/libnet_locks_${fs}.so PARENT_SCOPE)
endfunction()

# rostelle_add_net_lock_tests(TARGET FILTER gtest-filter): the GoogleTest cases of TARGET that
# match the filter, registered once more for each share kind, named "nfs.Suite.Case" and "smb.Suite.Case".
function(rostelle_add_net_lock_tests target)
  cmake_parse_arguments(N "" "FILTER" "" ${ARGN})
  if(ROSTELLE_FUZZ OR ROSTELLE_SANITIZE OR NOT TARGET ${target})
    return()
  endif()
  foreach(fs IN LISTS ROSTELLE_NET_FILE_SYSTEMS)
    add_dependencies(${target} net_locks_${fs})
    rostelle_net_locks_shim(${fs} shim)
    gtest_discover_tests(${target} TEST_PREFIX "${fs}." TEST_FILTER "${N_FILTER}"
      PROPERTIES LABELS core ENVIRONMENT "LD_PRELOAD=${shim}" DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

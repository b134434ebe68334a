# nk3d_add_library(<name> SOURCES ... [DEPS ...])
#   The library of one subsystem (static, or shared with NK3D_SHARED_LIBS). Headers are included
#   as "subsystem/File.h".
function(nk3d_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NK3D_SHARED_LIBS)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# nk3d_add_test(<name> SOURCES ... [DEPS ...] [DISPLAY])
#   One GoogleTest executable; each test case becomes a CTest test.
#   DISPLAY marks tests that need an X display (run under xvfb-run); they are
#   left out of the model-only build. Other widget tests use the offscreen platform.
function(nk3d_add_test name)
  cmake_parse_arguments(A "DISPLAY" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE NK3D_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  if(A_DISPLAY)
    set(labels display)
    set(env "")
  else()
    set(labels model)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# nk3d_add_bench(<name> SOURCES ... [DEPS ...])
function(nk3d_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# nk3d_add_library(<name> SOURCES ... [DEPS ...])
#   The library of one subsystem (static, or shared with NK3D_SHARED_LIBS). Headers are included
#   as "subsystem/File.h".
#   With NK3D_UNITY_LIBS its sources are compiled in units like a test program's
#   (nk3d_unity_sources).
option(NK3D_UNITY_LIBS "Compile the subsystem libraries' sources in units of NK3D_UNITY_BATCH" ON)

function(nk3d_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(sources ${A_SOURCES})
  if(NK3D_UNITY_LIBS)
    nk3d_unity_sources(${name} sources has_qt ${A_SOURCES})
  endif()
  if(NK3D_SHARED_LIBS)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  if(NK3D_UNITY_LIBS)
    # The units include their sources by their path from the source root.
    target_compile_options(${name} PRIVATE "SHELL:-iquote ${PROJECT_SOURCE_DIR}")
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if("Qt6::Widgets" IN_LIST A_DEPS)
    nk3d_use_pch(${name} nk3d_pch_ui)
  else()
    nk3d_use_pch(${name} nk3d_pch_model)
  endif()
endfunction()

# Test sources (and with NK3D_UNITY_LIBS a library's) compiled together as one unit (0 or 1: each alone). Parsing the same Qt and
# GoogleTest headers is half of a test source's compile time; a moderate batch keeps -j2 busy
# and a failing source easy to find.
set(NK3D_UNITY_BATCH 4 CACHE STRING "Test sources per compiled unit (0: no unity build)")

# nk3d_unity_sources(<target> <out-var> <qt-var> <sources>...)
#   The sources to compile for <target>: its .cpp files in units of NK3D_UNITY_BATCH, each unit a
#   file in the build folder that includes its sources by their path from the source root (found
#   with -iquote). CMake's own unity files include absolute paths, so their objects would differ
#   between checkouts and a fresh clone would miss the compiler cache. A source that holds a Qt
#   class itself (Q_OBJECT or a .moc include) stays alone for AUTOMOC; a Qt class in its header of
#   the same name puts that header among the sources for moc. <qt-var> tells whether any source
#   or listed header holds one. In one program's sources every file-local name (anonymous
#   namespace, static) must be unique to its file.
function(nk3d_unity_sources target out has_qt)
  set(kept "")
  set(batched "")
  set(${has_qt} FALSE PARENT_SCOPE)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
    set(qt "")
    if(EXISTS "${abs}")
      file(STRINGS "${abs}" qt REGEX "Q_OBJECT|\\.moc\"")
    endif()
    # AUTOMOC finds a source's header by the source's own name, which a unit does not have: a
    # header holding a Qt class is listed among the target's sources for it, and its source
    # joins a unit.
    string(REGEX REPLACE "\\.cpp$" ".h" header "${abs}")
    set(qt_header "")
    if(NOT qt AND NOT header STREQUAL abs AND EXISTS "${header}")
      file(STRINGS "${header}" qt_header REGEX "Q_OBJECT")
    endif()
    if(qt OR qt_header)
      set(${has_qt} TRUE PARENT_SCOPE)
    endif()
    if(qt_header)
      list(APPEND kept "${header}")
    endif()
    # A source with definitions or options of its own (set before the target) keeps them alone.
    get_source_file_property(defs "${src}" COMPILE_DEFINITIONS)
    get_source_file_property(options "${src}" COMPILE_OPTIONS)
    get_source_file_property(skip "${src}" SKIP_UNITY_BUILD_INCLUSION)
    set(alone FALSE)
    if(qt OR defs OR options OR skip OR NOT src MATCHES "\\.cpp$" OR rel MATCHES "^\\.\\.")
      set(alone TRUE)
    endif()
    if(alone)
      list(APPEND kept "${src}")
    else()
      list(APPEND batched "${rel}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(NK3D_UNITY_BATCH LESS 2 OR count LESS 2)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  # Units of even size: nine sources in batches of four make three units of three.
  math(EXPR units "(${count} + ${NK3D_UNITY_BATCH} - 1) / ${NK3D_UNITY_BATCH}")
  math(EXPR last "${units} - 1")
  foreach(unit RANGE ${last})
    math(EXPR first "${unit} * ${count} / ${units}")
    math(EXPR end "(${unit} + 1) * ${count} / ${units} - 1")
    set(text "// Made by cmake/Nk3dHelpers.cmake: sources of ${target} compiled as one unit.\n")
    foreach(i RANGE ${first} ${end})
      list(GET batched ${i} rel)
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/unit${unit}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "${text}")
    list(APPEND kept "${file}")
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Test sources whose tests one process runs (0: each test its own process, found when ctest
# starts). Starting a test program is most of a small test's time: a display program's 41 tests
# took 23.0 s as 41 processes against 9.3 s as one (73 s against 25 s in the sanitizer build).
# A program's tests are then split over ceil(sources / N) processes by GoogleTest's sharding; the
# locked and the serial tests of a program run in one process each. ctest then names the
# processes ("test_drafts.part1of3"), and a failure's output names the failing test.
set(NK3D_TEST_PROCESS_SOURCES 0 CACHE STRING "Test sources whose tests one process runs (0: one process per test)")

# nk3d_add_test(<name> SOURCES ... [DEPS ...] [DISPLAY] [RESOURCE_LOCK <name> [LOCKED_TESTS <filter>]]
#               [SERIAL_TESTS <filter>])
#   One GoogleTest executable; each test case becomes a CTest test. Its sources are compiled in
#   units (nk3d_unity_sources). Fixtures and helper programs are found through TestPaths.h,
#   never through a path compiled in (that would make the objects differ between checkouts).
#   DISPLAY marks tests that need an X display (run under xvfb-run); they are
#   left out of the model-only build. Other widget tests use the offscreen platform.
#   RESOURCE_LOCK <name> gives the program's tests a CTest resource lock: tests holding the same
#   lock never run at once (the display tests share one X server, and so its clipboard).
#   LOCKED_TESTS <gtest filter> gives the lock only to the tests it matches.
#   SERIAL_TESTS <gtest filter>: tests that read their windows back from the X screen run alone,
#   since any other test's window may lie over theirs on the one shared server.
# QtTest names the target's source and build folders in definitions of its own (for
# QFINDTESTDATA, which our tests do not use): every object would miss the cache in another
# checkout. Qt6::Test is found per folder, so each folder that links it drops them.
function(nk3d_drop_qttest_folders)
  get_target_property(qt_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER qt_test_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_defs}")
endfunction()

function(nk3d_add_test name)
  cmake_parse_arguments(A "DISPLAY" "RESOURCE_LOCK;LOCKED_TESTS;SERIAL_TESTS" "SOURCES;DEPS" ${ARGN})
  if(A_SERIAL_TESTS AND A_LOCKED_TESTS)
    message(FATAL_ERROR "${name}: SERIAL_TESTS and LOCKED_TESTS cannot be given together")
  endif()
  nk3d_unity_sources(${name} sources has_qt ${A_SOURCES})
  add_executable(${name} ${sources})
  if(NOT has_qt)
    # No Qt class of its own: no moc step and no empty moc unit for the program.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  target_compile_options(${name} PRIVATE "SHELL:-iquote ${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${A_DEPS} nk3d_test_paths GTest::gtest GTest::gtest_main)
  if(NOT NK3D_SANITIZE)
    # A test program carries the debug sections of every library it links: writing them made
    # links five times slower (and not cached). The program and the sanitizer build keep theirs.
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
  endif()
  nk3d_use_pch(${name} nk3d_pch_test)
  if("Qt6::Test" IN_LIST A_DEPS)
    nk3d_drop_qttest_folders()
  endif()
  list(LENGTH A_SOURCES source_count)
  set(display "")
  if(A_DISPLAY)
    set(display DISPLAY)
  endif()
  nk3d_register_tests(${name} SOURCE_COUNT ${source_count} ${display} RESOURCE_LOCK "${A_RESOURCE_LOCK}"
    LOCKED_TESTS "${A_LOCKED_TESTS}" SERIAL_TESTS "${A_SERIAL_TESTS}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL nk3d_check_test_paths [[${name}]])")
endfunction()

# nk3d_register_tests(<program> [SOURCE_COUNT <n>] [DISPLAY] [RESOURCE_LOCK <name> [LOCKED_TESTS <filter>]]
#                     [SERIAL_TESTS <filter>])
#   The ctest tests of a GoogleTest program (see nk3d_add_test, which calls it; a program with a
#   main of its own calls it directly): one per test, or a few processes by NK3D_TEST_PROCESS_SOURCES
#   from its test sources (SOURCE_COUNT, else the program's sources).
function(nk3d_register_tests name)
  cmake_parse_arguments(A "DISPLAY" "SOURCE_COUNT;RESOURCE_LOCK;LOCKED_TESTS;SERIAL_TESTS" "" ${ARGN})
  if(NOT A_SOURCE_COUNT)
    get_target_property(program_sources ${name} SOURCES)
    list(LENGTH program_sources A_SOURCE_COUNT)
  endif()
  # (No empty value among the properties: the list would lose it and pair the rest wrongly.)
  if(A_DISPLAY)
    set(label display)
    set(environment "")
  else()
    set(label model)
    set(environment QT_QPA_PLATFORM=offscreen)
  endif()
  # One discovery per group of tests: the locked (or serial) ones and the others.
  set(groups "*")
  set(locks "${A_RESOURCE_LOCK}")
  if(A_RESOURCE_LOCK AND A_LOCKED_TESTS)
    set(groups "${A_LOCKED_TESTS}" "-${A_LOCKED_TESTS}")
    set(locks "${A_RESOURCE_LOCK}" "")
  elseif(A_SERIAL_TESTS)
    set(groups "${A_SERIAL_TESTS}" "-${A_SERIAL_TESTS}")
    set(locks "serial" "${A_RESOURCE_LOCK}")
  endif()
  foreach(filter lock IN ZIP_LISTS groups locks)
    set(filter_option "")
    if(NOT filter STREQUAL "*")
      set(filter_option TEST_FILTER "${filter}")
    endif()
    set(lock_property "")
    if(lock STREQUAL "serial")
      set(lock_property RUN_SERIAL TRUE)
    elseif(lock)
      set(lock_property RESOURCE_LOCK "${lock}")
    endif()
    if(NK3D_TEST_PROCESS_SOURCES GREATER 0)
      nk3d_add_test_processes(${name} ${A_SOURCE_COUNT} "${filter}" "${lock}" "${label}" "${environment}"
        ${lock_property})
    else()
      set(environment_property "")
      if(environment)
        set(environment_property ENVIRONMENT "${environment}")
      endif()
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter_option}
        PROPERTIES LABELS ${label} ${environment_property} TIMEOUT 300 ${lock_property})
    endif()
  endforeach()
endfunction()

# nk3d_add_test_processes(<program> <source count> <filter> <lock> <label> <environment>
#                         [<lock property>...])
#   The tests of <program> that <filter> matches as a few ctest tests, each one process running
#   its share (GoogleTest's sharding); locked or serial tests as one process, since they would
#   wait for each other anyway.
function(nk3d_add_test_processes name source_count filter lock label environment)
  set(parts 1)
  if(NOT lock)
    math(EXPR parts "(${source_count} + ${NK3D_TEST_PROCESS_SOURCES} - 1) / ${NK3D_TEST_PROCESS_SOURCES}")
  endif()
  set(group "")
  if(lock STREQUAL "serial")
    set(group ".serial")
  elseif(lock)
    set(group ".locked")
  endif()
  math(EXPR last "${parts} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test "${name}${group}.part${number}of${parts}")
    add_test(NAME ${test} COMMAND ${name} "--gtest_filter=${filter}")
    set(test_environment ${environment} GTEST_TOTAL_SHARDS=${parts} GTEST_SHARD_INDEX=${index})
    set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT 1800 ${ARGN}
      ENVIRONMENT "${test_environment}")
  endforeach()
endfunction()

# A definition naming this checkout's folders would make every object of the test differ between
# checkouts (no compiler cache for a fresh clone): TestPaths.h gives those folders at run time.
function(nk3d_check_test_paths name)
  get_target_property(defs ${name} COMPILE_DEFINITIONS)
  if(defs AND (defs MATCHES "${PROJECT_SOURCE_DIR}" OR defs MATCHES "${PROJECT_BINARY_DIR}" OR defs MATCHES "\\$<TARGET_FILE"))
    message(WARNING "${name}: a compile definition names a folder of this checkout (${defs}); "
      "use tests/support/TestPaths.h, so that other checkouts reuse the compiler cache")
  endif()
endfunction()

# nk3d_add_bench(<name> SOURCES ... [DEPS ...])
function(nk3d_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} nk3d_test_paths benchmark::benchmark)
  nk3d_use_pch(${name} nk3d_pch_bench)
endfunction()

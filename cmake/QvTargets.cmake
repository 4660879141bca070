# qv_library(<name> <folder> [EXCLUDE <subfolders...>] [DEPS <targets...>])
# A static library made of every .cpp below <folder>, less the subfolders
# that are libraries of their own; headers are included by their path from
# the project root ("pdf/base/..."), so the root is the include dir.
function(qv_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${excluded}/")
  endforeach()
  if(NOT sources)
    # A subsystem whose first file has not landed yet still links.
    set(placeholder "${CMAKE_BINARY_DIR}/placeholders/${name}.cpp")
    file(WRITE "${placeholder}" "// ${folder} has no sources yet.\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# qv_test(<name> <folder> [GUI] [EXCLUDE <subfolders...>] [DEPS <targets...>])
# One GoogleTest executable for every .cpp below tests/<folder>. GUI tests
# start a QApplication on Qt's offscreen platform in their own main.
function(qv_test name folder)
  cmake_parse_arguments(ARG "GUI" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE qv_gui_testmain)
    set(environment "QT_QPA_PLATFORM=offscreen;")
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    set(environment "")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qv_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QV_CORPUS_DIR="${QV_CORPUS_DIR}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QV_TOOL_PATH="$<TARGET_FILE:qvpdf-tool>")
  add_dependencies(${name} qvpdf-tool)
  if(QV_SANITIZE)
    # The tests' own code (GoogleTest's assertions, mostly) unoptimised: two
    # fifths less compile time, and the sanitizers check it as closely; the
    # libraries under test keep the build type's optimisation.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # Each test process gets a scratch folder of its own (see tests/own_tmp.sh).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/own_tmp.sh")
  qv_register_suites(${name} "${environment}ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# qv_register_suites(<target> <environment>)
# When ctest starts (and the program or this listing is newer than the tests
# it found), cmake/QvTestSuites.cmake lists the program's tests and adds a
# ctest test per suite and per corpus shard.
set(QV_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/QvTestSuites.cmake")
function(qv_register_suites target environment)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_suites.cmake")
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(QV_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
if(EXISTS \"\${QV_EXECUTABLE}\")
  if(NOT EXISTS [==[${tests_file}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${QV_EXECUTABLE}\" OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${QV_SUITES_SCRIPT}]==])
    set(QV_EMULATOR [==[${emulator}]==])
    set(QV_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(QV_ENVIRONMENT [==[${environment}]==])
    set(QV_TIMEOUT 60)
    set(QV_CTEST_FILE [==[${tests_file}]==])
    include([==[${QV_SUITES_SCRIPT}]==])
  endif()
  include([==[${tests_file}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

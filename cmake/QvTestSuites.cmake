# Run by ctest before the tests (see qv_test): lists a GoogleTest program's
# tests and registers one ctest test per test suite, run as one process with
# --gtest_filter=<suite>.*. A sanitized program takes a fifth of a second to
# start, and the suites hold some 1300 tests, so one process a suite rather
# than one a test saves minutes of `make test`. Each corpus shard (the
# instances "Shards/<suite>.<test>/<n>") stays a test of its own: they are the
# long ones, and ctest starts them first (a cost of their own) so that its jobs
# end together.
#
# Inputs: QV_EXECUTABLE, QV_EMULATOR, QV_WORKING_DIR, QV_ENVIRONMENT (a list of
# NAME=VALUE for every test), QV_TIMEOUT (of the listing), QV_CTEST_FILE (written).

function(qv_quote out value)
  set(guard "=")
  while("${value}" MATCHES "]${guard}]")
    string(APPEND guard "=")
  endwhile()
  set(${out} "[${guard}[${value}]${guard}]" PARENT_SCOPE)
endfunction()

# Appends to `script` a test <name> running the program with <filter>, and its
# properties; <extra> is ctest text of further properties.
function(qv_add_gtest name filter extra)
  qv_quote(quoted_name "${name}")
  qv_quote(quoted_filter "--gtest_filter=${filter}")
  set(command "")
  foreach(part IN LISTS QV_EMULATOR QV_EXECUTABLE)
    qv_quote(quoted "${part}")
    string(APPEND command " ${quoted}")
  endforeach()
  string(APPEND script "add_test(${quoted_name}${command} ${quoted_filter})\n"
         "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY ${quoted_directory}"
         " ENVIRONMENT ${quoted_environment}${extra})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

execute_process(
  COMMAND ${QV_EMULATOR} "${QV_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${QV_WORKING_DIR}"
  TIMEOUT ${QV_TIMEOUT}
  OUTPUT_VARIABLE output
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${QV_EXECUTABLE} --gtest_list_tests failed (${result}):\n${output}")
endif()

# Test and suite names are C++ identifiers with "/" and digits; the comments
# after "#" (a parameter's value) are dropped before the lines are split.
string(REGEX REPLACE "[ ]+#[^\n]*" "" output "${output}")
string(REPLACE ";" "" output "${output}")
string(REPLACE "\n" ";" lines "${output}")

qv_quote(quoted_directory "${QV_WORKING_DIR}")
qv_quote(quoted_environment "${QV_ENVIRONMENT}")
set(script "")
set(suite "")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND suite)
    set(test "${CMAKE_MATCH_1}")
    if(suite MATCHES "^Shards/")
      # A shard alone in its process, so that a skip (no corpus) shows as one.
      qv_add_gtest("${suite}.${test}" "${suite}.${test}"
                   " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] COST 1000")
    else()
      string(MAKE_C_IDENTIFIER "${suite}" key)
      if(NOT DEFINED count_${key})
        list(APPEND suites "${suite}")
        set(count_${key} 0)
      endif()
      math(EXPR count_${key} "${count_${key}} + 1")
    endif()
  endif()
endforeach()
# Without the times of an earlier run, ctest starts the tests of higher cost
# first: the shards, then the other corpus sweeps, then the larger suites.
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  set(cost ${count_${key}})
  if(suite MATCHES "Corpus")
    math(EXPR cost "${cost} + 500")
  endif()
  # A suite's disabled tests stay out of its run, as gtest leaves them.
  set(disabled "")
  if(suite MATCHES "^DISABLED_")
    set(disabled " DISABLED TRUE")
  endif()
  qv_add_gtest("${suite}" "${suite}.*" " COST ${cost}${disabled}")
endforeach()

file(WRITE "${QV_CTEST_FILE}" "${script}")

# A test declared with what it needs. NEEDS names the groups of
# testbed/require.h (root, lab, wine, x, tools): they become the test's labels
# (ctest -L wine) and PELNOR_NEEDS in its environment, which the skip switch
# reads, so that a test skipping for a group it does not declare fails; its
# name is PELNOR_TEST there. A command's exit code 77 (testbed/skip.sh) is a
# skip; SKIP_WHEN adds a pattern of its output that is one (a Qt test skipped
# in initTestCase).
#
#   pelnor_test(NAME name COMMAND command... [NEEDS group...] [SKIP_WHEN regex]
#               [TIMEOUT seconds] [ENVIRONMENT var=value...] [PROPERTIES name value...])
#   pelnor_gtest(target PREFIX prefix [NEEDS group...] [TIMEOUT seconds]
#                [ENVIRONMENT var=value...] [PROPERTIES name value...]
#                [DISCOVER gtest_discover_tests arguments...])
#
# PROPERTIES takes single values only; a list goes under its own keyword.
include(GoogleTest)

# The calls that give the test named by ${test} what NEEDS, ENVIRONMENT,
# TIMEOUT, SKIP_WHEN and PROPERTIES say, as CMake code into ${out}: run at once
# for add_test, or by CTest after a discovery.
function(_pelnor_need_code out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;SKIP_WHEN" "NEEDS;ENVIRONMENT;PROPERTIES")
  set(known root lab wine x tools)
  foreach(group IN LISTS arg_NEEDS)
    if(NOT group IN_LIST known)
      message(FATAL_ERROR "NEEDS ${group}: a test needs some of ${known}")
    endif()
  endforeach()
  list(JOIN arg_NEEDS "," needs)
  # Bracketed, a list stays one value, as CTest's own files write it.
  # PELNOR_TEST, the test's name, tells what the test starts whose it is.
  set(env "PELNOR_NEEDS=${needs}" ${arg_ENVIRONMENT})
  set(code "set(env [==[${env}]==])\nlist(APPEND env \"PELNOR_TEST=\${test}\")\n")
  string(APPEND code "set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"\${env}\" SKIP_RETURN_CODE 77")
  if(arg_NEEDS)
    string(APPEND code " LABELS [==[${arg_NEEDS}]==]")
  endif()
  if(DEFINED arg_TIMEOUT)
    string(APPEND code " TIMEOUT ${arg_TIMEOUT}")
  endif()
  if(DEFINED arg_SKIP_WHEN)
    string(APPEND code " SKIP_REGULAR_EXPRESSION [==[${arg_SKIP_WHEN}]==]")
  endif()
  set(single ${arg_PROPERTIES})
  while(single)
    list(POP_FRONT single name value)
    string(APPEND code " ${name} [==[${value}]==]")
  endwhile()
  string(APPEND code ")\n")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# The arguments of _pelnor_need_code that were given, from arg_*, into ${out}.
macro(_pelnor_forward out)
  set(${out} NEEDS ${arg_NEEDS} ENVIRONMENT ${arg_ENVIRONMENT} PROPERTIES ${arg_PROPERTIES})
  foreach(one TIMEOUT SKIP_WHEN)
    if(DEFINED arg_${one})
      list(APPEND ${out} ${one} "${arg_${one}}")
    endif()
  endforeach()
endmacro()

function(pelnor_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT;SKIP_WHEN"
                        "COMMAND;NEEDS;ENVIRONMENT;PROPERTIES")
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  _pelnor_forward(forwarded)
  _pelnor_need_code(code ${forwarded})
  set(test ${arg_NAME})
  cmake_language(EVAL CODE "${code}")
endfunction()

# gtest_discover_tests passes no list in its PROPERTIES: the test list that
# the discovery leaves is given its properties by a file that CTest reads
# next.
function(pelnor_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;TIMEOUT" "NEEDS;ENVIRONMENT;PROPERTIES;DISCOVER")
  get_property(count GLOBAL PROPERTY pelnor_gtest_count)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY pelnor_gtest_count ${count})
  set(list pelnor_gtests_${count})
  gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" TEST_LIST ${list} ${arg_DISCOVER})
  _pelnor_forward(forwarded)
  _pelnor_need_code(code ${forwarded})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_needs.cmake)
  file(WRITE ${file} "foreach(test IN LISTS ${list})\n${code}endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

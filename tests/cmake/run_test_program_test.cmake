# The test runner (run_test_program.sh) around a program that ends each way it tells apart, run
# with "cmake -P" and -DRUNNER=<script> -DPROBE=<test_exit_probe> -DWORK_DIR=<folder>
# -DSANITIZE=<ON|OFF>, in the environment every test program gets.
set(rerun_note "running the program once more")
# The runner notes each second run in this file (see run_test_program.sh).
set(rerun_log ${WORK_DIR}/runner-test-reruns.log)

# outcome: "pass" or "fail"; expected and unexpected: regular expressions the output must (not) hold.
function(check name outcome expected unexpected)
  set(mark ${WORK_DIR}/${name}.mark)
  file(REMOVE ${mark})
  file(REMOVE ${rerun_log})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} EXIT_PROBE_MARK=${mark} KESTRIN_RERUN_LOG=${rerun_log}
                          KESTRIN_TEST_NAME=probe_${name} bash ${RUNNER} ${PROBE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(outcome STREQUAL "pass" AND NOT rc EQUAL 0)
    message(SEND_ERROR "${name}: expected to pass, exited ${rc}:\n${out}")
  elseif(outcome STREQUAL "fail" AND rc EQUAL 0)
    message(SEND_ERROR "${name}: expected to fail, passed:\n${out}")
  endif()
  if(NOT out MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected output matching [${expected}]:\n${out}")
  endif()
  if(NOT unexpected STREQUAL "" AND out MATCHES "${unexpected}")
    message(SEND_ERROR "${name}: output matches [${unexpected}]:\n${out}")
  endif()
  set(noted "")
  if(EXISTS ${rerun_log})
    file(READ ${rerun_log} noted)
  endif()
  set(noted "${noted}" PARENT_SCOPE)
endfunction()

# The second run, if any, noted by the last check: expected is a regular expression, or "" for none.
function(expect_noted name expected)
  if(expected STREQUAL "" AND NOT noted STREQUAL "")
    message(SEND_ERROR "${name}: noted a second run where there was none:\n${noted}")
  elseif(NOT expected STREQUAL "" AND NOT noted MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected the note [${expected}], found:\n${noted}")
  endif()
endfunction()

check(clean_exit pass "PASSED" "${rerun_note}")
expect_noted(clean_exit "")
# The tracer's crash alone is run once more; the log says so, the note names the test, why and how
# the second run ended, and a second crash fails.
check(tracer_once pass "${rerun_note}.*second run of test_exit_probe passed" "" EXIT_PROBE_END=tracer-once)
expect_noted(tracer_once "^probe_tracer_once: run again because [^\n]*tracer crashed[^\n]*; the second run passed\n$")
check(tracer_twice fail "${rerun_note}.*crashed again" "" EXIT_PROBE_END=tracer)
expect_noted(tracer_twice "^probe_tracer_twice: run again because [^\n]*; the tracer crashed again: failed\n$")
# Everything else fails at once.
check(failed_test_then_tracer fail "FAILED" "${rerun_note}" EXIT_PROBE_FAIL=1 EXIT_PROBE_END=tracer)
expect_noted(failed_test_then_tracer "")
check(failed_test fail "FAILED" "${rerun_note}" EXIT_PROBE_FAIL=1)
expect_noted(failed_test "")
if(SANITIZE)
  check(leak fail "detected memory leaks" "${rerun_note}" EXIT_PROBE_END=leak)
  check(crash fail "AddressSanitizer" "${rerun_note}" EXIT_PROBE_END=crash)
  # A delete through the wrong type is reported under the options every test program runs with.
  check(type_mismatch fail "AddressSanitizer: new-delete-type-mismatch" "${rerun_note}" EXIT_PROBE_END=type-mismatch)
endif()

# The test runner (run_test_program.sh) around a program that ends each way it tells apart, run
# with "cmake -P" and -DRUNNER=<script> -DPROBE=<test_exit_probe> -DWORK_DIR=<folder>
# -DSANITIZE=<ON|OFF>.
set(rerun_note "running the program once more")

# outcome: "pass" or "fail"; expected and unexpected: regular expressions the output must (not) hold.
function(check name outcome expected unexpected)
  set(mark ${WORK_DIR}/${name}.mark)
  file(REMOVE ${mark})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} EXIT_PROBE_MARK=${mark} bash ${RUNNER} ${PROBE}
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
endfunction()

check(clean_exit pass "PASSED" "${rerun_note}")
# The tracer's crash alone is run once more; the log says so, and a second crash fails.
check(tracer_once pass "${rerun_note}.*second run of test_exit_probe passed" "" EXIT_PROBE_END=tracer-once)
check(tracer_twice fail "${rerun_note}.*crashed again" "" EXIT_PROBE_END=tracer)
# Everything else fails at once.
check(failed_test_then_tracer fail "FAILED" "${rerun_note}" EXIT_PROBE_FAIL=1 EXIT_PROBE_END=tracer)
check(failed_test fail "FAILED" "${rerun_note}" EXIT_PROBE_FAIL=1)
if(SANITIZE)
  check(leak fail "detected memory leaks" "${rerun_note}" EXIT_PROBE_END=leak)
  check(crash fail "AddressSanitizer" "${rerun_note}" EXIT_PROBE_END=crash)
endif()

#!/usr/bin/env bash
# Runs one test program for ctest: run_test_program.sh <program> [arguments...]
#
# LeakSanitizer checks for leaks at exit from a tracer thread that stops the world; that tracer
# itself sometimes crashes while threads are torn down ("Tracer caught signal ...", then
# "LeakSanitizer has encountered a fatal error."). Such an exit says nothing about our code, so a
# program whose tests all passed and whose only sanitizer output is that crash runs once more. A
# second crash fails. Anything else (a failed test, a leak report, an AddressSanitizer or UBSan
# report, a crash of the program) fails at once; ctest's time-out ends both runs alike.
#
# Each second run is noted, with why and how it ended, as one line in the file KESTRIN_RERUN_LOG
# (when set), which scripts/test shows after each pass: ctest shows the output of a passing test
# nowhere on the console. KESTRIN_TEST_NAME names the test there (a shard of a program).
set -u

log=$(mktemp "${TMPDIR:-/tmp}/kestrin-test-log.XXXXXX")
trap 'rm -f "$log"' EXIT

run_program() {
  "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

only_tracer_crash() {
  local status=$1
  # Killed by a signal (the crash of a test, a time-out): never the tracer's own exit.
  [ "$status" -ge 1 ] && [ "$status" -lt 128 ] || return 1
  grep -q 'Tracer caught signal' "$log" || return 1
  grep -q 'LeakSanitizer has encountered a fatal error' "$log" || return 1
  grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.' "$log" || return 1
  ! grep -Eq '^\[  FAILED  \]' "$log" || return 1
  # Any report of a fault: a leak, a memory error, undefined behaviour, a sanitizer's deadly signal.
  ! grep -Eq 'detected memory leaks|ERROR: (AddressSanitizer|LeakSanitizer)|SUMMARY: |runtime error: |Sanitizer:DEADLYSIGNAL' "$log"
}

program=$(basename "${@: -1}")  # the test program itself, also under xvfb-run
test_name=${KESTRIN_TEST_NAME:-$program}
run_program "$@"
status=$?
if [ "$status" -eq 0 ] || ! only_tracer_crash "$status"; then
  exit "$status"
fi

why="every test passed, then LeakSanitizer's tracer crashed at exit (no leak was reported)"
echo "run_test_program: $why in $program; running the program once more"
run_program "$@"
status=$?
if [ "$status" -eq 0 ]; then
  outcome="the second run passed"
  echo "run_test_program: the second run of $program passed"
elif only_tracer_crash "$status"; then
  outcome="the tracer crashed again: failed"
  echo "run_test_program: LeakSanitizer's tracer crashed again at exit of $program: failing"
else
  outcome="the second run failed (exit status $status)"
fi
if [ -n "${KESTRIN_RERUN_LOG:-}" ]; then
  echo "$test_name: run again because $why; $outcome" >> "$KESTRIN_RERUN_LOG"
fi
exit "$status"

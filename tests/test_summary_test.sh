#!/usr/bin/env bash
# scripts/test-summary over CTest logs: a long log of passing tests, read many times, always
# ends with the status it was given (a reader that stopped early would now and then kill the
# writer still writing with SIGPIPE), names the five slowest tests in order, without the wait
# for the release build; a log with failures ends with CTest's status and names every test
# that failed a first try, once.
#   tests/test_summary_test.sh SUMMARY
. "$(dirname "$0")/../scripts/strict-mode"
summary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A passing log of 20,000 tests (about 2 MB, far over a pipe's 64 KiB), in CTest's own form.
# The slowest: e2e_release_built (left out), then slow_1 to slow_5.
awk 'BEGIN {
  n = 20000
  for (i = 1; i <= n; i++) {
    name = "unit_" i ".Case"; t = (i % 97) / 10
    if (i == 7000) { name = "e2e_release_built"; t = 90.5 }
    if (i >= 9001 && i <= 9006) { name = "slow_" (i - 9000); t = 60 - (i - 9000) }
    printf "%5d/%d Test #%d: %s .............................   Passed   %6.2f sec\n", i, n, i, name, t
  }
  print ""; print "100% tests passed, 0 tests failed out of " n
}' >"$work/passing.log"
expected=$'test: the slowest:\ntest:     59.0 s  slow_1\ntest:     58.0 s  slow_2\ntest:     57.0 s  slow_3\ntest:     56.0 s  slow_4\ntest:     55.0 s  slow_5'

for run in $(seq 20); do
  status=0
  "$summary" "$work/passing.log" 0 >"$work/out" 2>&1 || status=$?
  [ "$status" = 0 ] || { fail "run $run over the passing log exited $status"; cat "$work/out"; break; }
done
[ "$(cat "$work/out")" = "$expected" ] || { fail "the slowest of the passing log:"; cat "$work/out"; }

# A log whose tests failed at a first try: one passed the second time, one failed twice.
cat "$work/passing.log" >"$work/failing.log"
cat >>"$work/failing.log" <<'LOG'
  3/9 Test  #3: e2e_keys.Keys.TabReachesTheButtons ........***Failed   12.50 sec
  4/9 Test  #4: e2e_smoke.Smoke.Starts ....................***Timeout  30.01 sec
  5/9 Test  #3: e2e_keys.Keys.TabReachesTheButtons ........   Passed    2.10 sec
  6/9 Test  #4: e2e_smoke.Smoke.Starts ....................***Timeout  30.02 sec
LOG
status=0
"$summary" "$work/failing.log" 8 >"$work/out" 2>&1 || status=$?
[ "$status" = 8 ] || fail "over the failing log with CTest's status 8 it exited $status"
retried=$(sed -n 's/^test:   \(e2e_[a-z]*\..*\)/\1/p' "$work/out")
[ "$retried" = $'e2e_keys.Keys.TabReachesTheButtons\ne2e_smoke.Smoke.Starts' ] ||
  { fail "the tests run again:"; cat "$work/out"; }

# A log that cannot be read changes nothing of the status either.
status=0
"$summary" "$work/missing.log" 0 >"$work/out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "without a log it exited $status"

[ "$failures" = 0 ] && echo "test-summary: every log as expected"
exit "$failures"

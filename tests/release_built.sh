#!/usr/bin/env bash
# release_built.sh EXE STATUS LOG: the CTest fixture before the release exe's smoke tests.
# scripts/test builds the release exe beside the tests, at the lowest priority: STATUS holds
# "building PID" (PID: that build's) until the build ends, then its exit code, and LOG its
# output. This waits for the end and passes when the build succeeded. Without STATUS (ctest
# run by hand), or with a build that is gone, the exe has to be there already
# (scripts/build-release makes it).
set -uo pipefail
exe=$1 status=$2 log=$3
while read -r state pid 2>/dev/null <"$status" && [ "$state" = building ]; do
  kill -0 "$pid" 2>/dev/null || break   # a run killed before it could say how the build ended
  sleep 0.5
done
read -r state _ 2>/dev/null <"$status" || state=
if [ -n "$state" ] && [ "$state" != building ] && [ "$state" != 0 ]; then
  echo "release_built: the release build failed (exit code $state):"
  cat "$log" 2>/dev/null
  exit 1
fi
[ -f "$exe" ] || { echo "release_built: no release exe at $exe (scripts/build-release makes it)"; exit 1; }
echo "release_built: $exe"

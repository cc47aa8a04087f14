#!/usr/bin/env bash
# ShellCheck over the rig's shell scripts: every file under scripts/ that is a bash script (its
# first line is a bash shebang, or a "shellcheck shell=bash" directive for a sourced file),
# .ci/run, and the tests' own scripts. Sourced files are followed (-x, from .shellcheckrc's
# source path). A warning that is wrong for a line is turned off on that line, with the reason.
#   tests/shellcheck.sh TOP
. "$(dirname "$0")/../scripts/strict-mode"
top=$1
files=()
for f in "$top"/scripts/* "$top"/.ci/run "$top"/tests/*.sh; do
  [ -f "$f" ] || continue
  case "$(head -c 64 "$f")" in
    '#!/usr/bin/env bash'* | '#!/bin/bash'* | '# shellcheck shell=bash'*) files+=("$f") ;;
  esac
done
[ "${#files[@]}" -gt 0 ] || { echo "shellcheck: no scripts found under $top"; exit 1; }
cd "$top"
shellcheck -x "${files[@]#"$top"/}"
echo "shellcheck: ${#files[@]} scripts checked, nothing found"

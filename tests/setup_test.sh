#!/usr/bin/env bash
# scripts/setup against stand-ins for Debian's package tools, put first on PATH: dpkg-query
# answers as Debian's does (a package dpkg has never heard of: "no packages found matching",
# on stderr, and exit status 1 after listing the others), dpkg tells the architectures and
# apt-get writes down what it is asked for. Each case says which packages are installed and
# what apt-get does; setup must exit as expected and ask apt-get for just the missing ones.
#   tests/setup_test.sh SETUP
. "$(dirname "$0")/../scripts/strict-mode"
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"

# The packages setup installs, as its own list names them.
mapfile -t packages < <(bash -c 'eval "$(sed -n "/^PKGS=(/,/)/p" "$1")"; printf "%s\n" "${PKGS[@]}"' _ "$setup")
[ "${#packages[@]}" -gt 5 ] || { echo "FAIL: no package list read from $setup"; exit 1; }

cat >"$bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
# dpkg-query -W -f=FORMAT PKG...: the installed ones as FORMAT gives them (only the format
# setup asks for), "no packages found matching" for the unknown ones, exit 1 if there was one.
[ "$1" = -W ] || { echo "dpkg-query stand-in: unexpected $*" >&2; exit 2; }
shift
case "$1" in -f=*|--showformat=*) shift ;; esac
status=0
for p in "$@"; do
  if grep -qxF "$p" "$STANDIN_DIR/installed"; then
    printf '%s|install ok installed\n' "$p"
  elif grep -qxF "$p" "$STANDIN_DIR/removed"; then
    printf '%s|deinstall ok config-files\n' "$p"   # removed, its configuration kept
  else
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
  fi
done
exit "$status"
STANDIN
cat >"$bin/dpkg" <<'STANDIN'
#!/usr/bin/env bash
case "$1" in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$STANDIN_DIR/foreign" 2>/dev/null ;;
  --add-architecture) echo "$2" >>"$STANDIN_DIR/foreign" ;;
  *) echo "dpkg stand-in: unexpected $*" >&2; exit 2 ;;
esac
STANDIN
cat >"$bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
echo "$*" >>"$STANDIN_DIR/apt-get.log"
[ "$1" = install ] && [ -n "${STANDIN_APT_FAILS:-}" ] && { echo "E: Unable to locate package" >&2; exit 100; }
exit 0
STANDIN
cat >"$bin/id" <<'STANDIN'
#!/usr/bin/env bash
[ "$1" = -u ] && { echo 0; exit 0; }
exec /usr/bin/id "$@"
STANDIN
chmod +x "$bin"/*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run_case NAME INSTALLED REMOVED APT_FAILS EXPECTED_STATUS EXPECTED_ASKED: INSTALLED, REMOVED
# (known to dpkg, not installed) and EXPECTED_ASKED are lists of packages, one a line.
run_case() {
  local name=$1 installed=$2 removed=$3 apt_fails=$4 expected_status=$5 expected_asked=$6 status=0 asked
  local dir="$work/$name"
  mkdir -p "$dir"
  printf '%s' "$installed" >"$dir/installed"
  printf '%s' "$removed" >"$dir/removed"
  : >"$dir/apt-get.log"
  STANDIN_DIR="$dir" STANDIN_APT_FAILS="$apt_fails" PATH="$bin:$PATH" \
    "$setup" >"$dir/out" 2>&1 || status=$?
  if [ "$expected_status" = 0 ] && [ "$status" != 0 ]; then
    fail "$name: setup exited $status:"; sed 's/^/    /' "$dir/out"
  elif [ "$expected_status" != 0 ] && [ "$status" = 0 ]; then
    fail "$name: setup exited 0 although apt-get failed"
  fi
  asked=$(sed -n 's/^install //p' "$dir/apt-get.log" | tr ' ' '\n' | { grep -v '^-' || true; } | sort)
  if [ "$asked" != "$(printf '%s' "$expected_asked" | sort)" ]; then
    fail "$name: apt-get was asked to install [${asked//$'\n'/ }], expected [${expected_asked//$'\n'/ }]"
  fi
  if [ -n "$expected_asked" ] && ! grep -qx 'update -q' "$dir/apt-get.log"; then
    fail "$name: the package lists were not updated before the install"
  fi
  if [ "$expected_status" != 0 ] && ! grep -q 'setup: .*apt-get install.*failed with exit status 100' "$dir/out"; then
    fail "$name: setup did not say which step failed:"; sed 's/^/    /' "$dir/out"
  fi
}

all=$(printf '%s\n' "${packages[@]}")
half=$(printf '%s\n' "${packages[@]}" | awk 'NR % 2')
other_half=$(printf '%s\n' "${packages[@]}" | awk '!(NR % 2)')
#        name            installed   removed        apt-get fails  status  asked for
run_case nothing         ""          ""             ""             0       "$all"
run_case everything      "$all"      ""             ""             0       ""
run_case half            "$half"     ""             ""             0       "$other_half"
run_case half_removed    "$half"     "$other_half"  ""             0       "$other_half"
run_case apt_get_fails   ""          ""             yes            100     "$all"

# i386 is added once, before the first install, and not again when it is there.
grep -qx i386 "$work/nothing/foreign" 2>/dev/null || fail "nothing: the i386 architecture was not added"

[ "$failures" = 0 ] && echo "setup: every case as expected"
exit "$failures"

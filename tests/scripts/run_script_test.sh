#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run builds only what it runs and says what it does in plain lines:
# run against stand-ins for cmake, the set-up and the built programs, in a
# scratch copy of the script, so that the real build folder is never touched.
#   tests/scripts/run_script_test.sh <top of the tree>
set -euo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/build/bin" "$work/path"
cp "$top/scripts/run" "$tree/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/setup"
# cmake: each call logged; a build prints ninja's status lines as NINJA_STATUS asks.
cat >"$work/path/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$CALLS"
if [ "$1" = "--build" ]; then
  for i in $(seq 1 20); do echo "${NINJA_STATUS/\%f of \%t/$i of 20}Building thing$i"; done
fi
STUB
# The simulator makes its socket; the programs say who they are.
cat >"$tree/build/bin/vantacorv-sim" <<'STUB'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do [ "$1" = --socket ] && socket=$2; shift; done
exec perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1); sleep 30' "$socket"
STUB
printf '#!/bin/sh\necho "cli $*"\n' >"$tree/build/bin/vantacorv-cli"
printf '#!/bin/sh\necho "window on $VANTACORV_SIM"\n' >"$tree/build/bin/vantacorv"
chmod +x "$tree/scripts/run" "$tree/scripts/setup" "$work/path/cmake" "$tree/build/bin/"*

run() { # mode display...
  : >"$work/calls"
  CALLS=$work/calls PATH="$work/path:$PATH" DISPLAY="$2" WAYLAND_DISPLAY="" \
    "$tree/scripts/run" $1 >"$work/out" 2>&1
}

# The command line: only it and the simulator are built.
run "--cli" "" || fail "scripts/run --cli failed: $(cat "$work/out")"
grep -q -- "--build --preset default -j [0-9]* -t vantacorv-cli vantacorv-sim\$" "$work/calls" ||
  fail "--cli did not build just the command line and the simulator: $(cat "$work/calls")"
grep -q "^cli list" "$work/out" || fail "--cli did not run the command line: $(cat "$work/out")"
for line in "scripts/run: building the command line and the simulated keyboard" \
            "scripts/run:   built 20 of 20 steps" "scripts/run: built"; do
  grep -q "^$line" "$work/out" || fail "--cli did not say \"$line\": $(cat "$work/out")"
done
grep -q "^step\|Building thing" "$work/out" && fail "the build's own lines reached the user"

# The window: the program, its skins, its guide and the simulator.
run "" ":99" || fail "scripts/run failed: $(cat "$work/out")"
grep -q -- "-t VantaCorv VantaCorvRES vantacorv_help vantacorv-sim\$" "$work/calls" ||
  fail "the window's run did not build just what it runs: $(cat "$work/calls")"
grep -q "^window on " "$work/out" || fail "the window was not shown: $(cat "$work/out")"

# No display: said at once, before anything is set up or built.
if run "" ""; then fail "a window without a display did not fail"; fi
[ -s "$work/calls" ] && fail "a run without a display built: $(cat "$work/calls")"
grep -q "no display" "$work/out" || fail "no display was not said: $(cat "$work/out")"

# A failed build shows its end and fails.
cat >"$work/path/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$CALLS"
if [ "$1" = "--build" ]; then echo "thing.cpp:1: error: broken"; exit 1; fi
STUB
if run "--cli" ""; then fail "a failed build did not fail the run"; fi
grep -q "error: broken" "$work/out" || fail "a failed build's lines were not shown"
grep -q "^cli " "$work/out" && fail "the command line ran after a failed build"

[ "$failures" -eq 0 ] && echo "scripts/run: every case as expected"
exit "$failures"

#!/usr/bin/env bash
# Each desktop entry given passes desktop-file-validate with no error and no
# warning (hints, such as a screen saver's entry having no main menu category,
# are allowed), runs lumivar, and has a TryExec that names it.
#
# Usage: tests/e2e/desktop_entries_test.sh FILE.desktop...
# Exit 0 when all pass, 1 when one fails, 77 when desktop-file-validate is missing.
set -uo pipefail

command -v desktop-file-validate >/dev/null ||
  { echo "desktop_entries_test: SKIP: desktop-file-validate is missing (Debian: desktop-file-utils)"; exit 77; }
[ $# -gt 0 ] || { echo "usage: $0 FILE.desktop..." >&2; exit 2; }

passed=0
failed=0
for entry in "$@"; do
  name=$(basename "$entry")
  problems=$(desktop-file-validate "$entry" 2>&1 | grep -v ': hint: ')
  if [ -n "$problems" ] || ! desktop-file-validate "$entry" >/dev/null 2>&1; then
    echo "desktop_entries_test: FAIL: $name: $problems"
    failed=$((failed + 1))
  elif ! grep -q '^Exec=lumivar\( \|$\)' "$entry" || ! grep -q '^TryExec=lumivar$' "$entry"; then
    echo "desktop_entries_test: FAIL: $name: its Exec and TryExec do not run lumivar from the PATH"
    failed=$((failed + 1))
  else
    echo "desktop_entries_test: ok: $name"
    passed=$((passed + 1))
  fi
done
echo "desktop_entries_test: $passed passed, $failed failed"
[ $failed -eq 0 ]

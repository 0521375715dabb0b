#!/usr/bin/env bash
# A source installation and its removal, as the README gives them:
# "cmake --install" into a prefix, then "cmake -P build/uninstall.cmake". In a
# fresh prefix nothing is left, the prefix itself included; in a prefix whose
# folders were there before (as /usr/local/bin and /usr/local/share/man are),
# those folders and the files of others in them stay, and nothing else. The
# list that cpack leaves in the build tree (its staged files under /usr) is
# never taken for an installation on this system.
set -euo pipefail
build=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"; mkdir -p "$work"
listing() { (cd "$1" && find . -mindepth 1 | sort); }

cmake --install "$build" --prefix "$work/fresh" >"$work/install.log"
[ -x "$work/fresh/bin/velix" ] && [ -f "$work/fresh/share/velix/help/index.html" ] ||
  { cat "$work/install.log"; fail "the installation is incomplete"; }
cmake -P "$build/uninstall.cmake" >"$work/uninstall.log"
[ ! -e "$work/fresh" ] || { listing "$work/fresh"; fail "the removal left folders in a fresh prefix"; }

mkdir -p "$work/local/bin" "$work/local/share/man/man1" "$work/local/share/applications"
echo "another program" >"$work/local/bin/other"
before=$(listing "$work/local")
cmake --install "$build" --prefix "$work/local" >"$work/install.log"
[ -x "$work/local/bin/velix" ] || fail "nothing was installed into the prefix"
cmake -P "$build/uninstall.cmake" >"$work/uninstall.log"
after=$(listing "$work/local")
[ "$after" = "$before" ] ||
  { diff <(echo "$before") <(echo "$after"); fail "the removal did not leave the prefix as it was"; }

# cpack after an installation: the removal keeps to the installation's prefix.
cmake --install "$build" --prefix "$work/local" >"$work/install.log"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { tail "$work/cpack.log"; fail "cpack did not build the package"; }
grep -q '^/usr/bin/velix$' "$build/install_manifest.txt" || fail "cpack left no list of its own"
cmake -P "$build/uninstall.cmake" >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "the removal failed"; }
grep -q 'Not removed: /usr/bin/velix is not under' "$work/uninstall.log" ||
  { cat "$work/uninstall.log"; fail "the removal did not say what it left"; }
[ -x "$work/local/bin/velix" ] || fail "the removal took files it was not asked to"
# As it says: install again, then remove.
cmake --install "$build" --prefix "$work/local" >"$work/install.log"
cmake -P "$build/uninstall.cmake" >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "the removal failed"; }
[ "$(listing "$work/local")" = "$before" ] || fail "the removal after cpack did not leave the prefix as it was"
# Nothing installed since: nothing to remove.
rc=0
cmake -P "$build/uninstall.cmake" >"$work/uninstall.log" 2>&1 || rc=$?
[ "$rc" -ne 0 ] && grep -q 'Nothing was installed from this build' "$work/uninstall.log" ||
  { cat "$work/uninstall.log"; fail "a removal with nothing installed: exit code $rc"; }
echo "PASS"

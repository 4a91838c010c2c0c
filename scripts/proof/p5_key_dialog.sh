#!/usr/bin/env bash
# Speed, the key assignment dialog: from the open call until it is shown and painted, with 100 macros of
# 2000 actions in the working data, under Wine (bench/key_dialog_open_win_bench.cpp). The first opening also
# builds the window; later ones reuse it. Then from OK until the window has hidden and until the dialog
# has ended with the choice stored (bench/key_dialog_close_win_bench.cpp). Goal: every figure under 100 ms.
# The close is measured in a prefix of its own where Wine hands no window to a window manager: under Xvfb
# none runs, and Wine would wait 2 s at every hide for one to answer (Windows has no such wait).
# Usage: scripts/proof/p5_key_dialog.sh [--quick]
#   PROOF_DIALOG_ROUNDS  openings per page (default 20; 5 with --quick)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
rounds=20
[ "$quick" -eq 1 ] && rounds=5
rounds=${PROOF_DIALOG_ROUNDS:-$rounds}
if [ ! -f bench/key_dialog_open_win_bench.cpp ]; then
  proof_figure P5 "key assignment dialog open time" "< 100 ms" "not yet measurable: no dialog benchmark" SKIP
  exit 0
fi
proof_build_win key_dialog_open_win_bench key_dialog_close_win_bench || exit 1
proof_wine
out=$(mktemp)
trap 'rm -f "$out"; wineserver -k 2>/dev/null || true; [ -z "${proof_xvfb_pid:-}" ] || kill "$proof_xvfb_pid" 2>/dev/null || true' EXIT
wine build/win/bin/key_dialog_open_win_bench.exe "$rounds" | tr -d '\r' | tee "$out"
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1
missing=0
for page in key_page:"on a key page" macro_page:"on a key bound to a 2000-action macro"; do
  name=${page%%:*} what=${page#*:}
  first=$(proof_value "${name}_first_ms" "$out")
  median=$(proof_value "${name}_median_ms" "$out")
  if [ -z "$first" ] || [ -z "$median" ]; then missing=1; continue; fi
  proof_figure P5 "key dialog open to shown, $what: first opening" "< 100 ms" "$first ms" \
    "$(proof_verdict "$first" '<' 100)"
  proof_figure P5 "key dialog open to shown, $what: median of $rounds" "< 100 ms" "$median ms" \
    "$(proof_verdict "$median" '<' 100)"
done
[ "$missing" -eq 0 ] || { echo "p5_key_dialog: the benchmark printed no figure" >&2; exit 1; }

# OK to closed.
closeprefix="$root/build/win/wineprefix-no-wm"
if [ ! -f "$closeprefix/system.reg" ]; then
  WINEPREFIX="$closeprefix" wine wineboot -i >/dev/null 2>&1 || true
  WINEPREFIX="$closeprefix" wineserver -w 2>/dev/null || true
fi
WINEPREFIX="$closeprefix" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
WINEPREFIX="$closeprefix" wine build/win/bin/key_dialog_close_win_bench.exe "$rounds" | tr -d '\r' | tee "$out"
[ "${PIPESTATUS[0]}" -eq 0 ] || { WINEPREFIX="$closeprefix" wineserver -k 2>/dev/null; exit 1; }
WINEPREFIX="$closeprefix" wineserver -k 2>/dev/null || true
for page in key:"on a key page" macro:"on a key bound to a 2000-action macro"; do
  name=${page%%:*} what=${page#*:}
  hidden=$(proof_value "${name}_hidden_max_ms" "$out")
  closed=$(proof_value "${name}_closed_max_ms" "$out")
  if [ -z "$hidden" ] || [ -z "$closed" ]; then missing=1; continue; fi
  proof_figure P5 "key dialog OK to window hidden, $what: slowest of $rounds" "< 100 ms" "$hidden ms" \
    "$(proof_verdict "$hidden" '<' 100)"
  proof_figure P5 "key dialog OK to ended with the choice stored, $what: slowest of $rounds" "< 100 ms" "$closed ms" \
    "$(proof_verdict "$closed" '<' 100)"
done
[ "$missing" -eq 0 ] || { echo "p5_key_dialog: the close benchmark printed no figure" >&2; exit 1; }

#!/usr/bin/env bash
# Prints, from the last ctest run in BUILD_DIR, what the failed tests wrote:
# GoogleTest's failure lines with a few lines after each, or a test's last
# lines when it wrote none. At most DETAILS (default 4) tests in full, the
# others by name. Meant for the end of a run, where a log's tail is read.
#   failed-test-output.sh BUILD_DIR [DETAILS]
set -u
log="$1/Testing/Temporary/LastTest.log"
details=${2:-4}
[ -f "$log" ] || exit 0
awk -v details="$details" '
  function report(   i, shown, from, to, k) {
    if (++failed > details) { print "  " name " (" elapsed ")"; return }
    print "---- " name " (" elapsed ")"
    shown = 0
    for (i = 1; i <= n; ++i) {
      if (out[i] ~ /Failure|failed to|err:|Segmentation|exception/) {
        to = i + 6 > n ? n : i + 6
        for (k = i; k <= to && shown < 40; ++k) { print "  " out[k]; ++shown }
        i = to
      }
    }
    if (shown == 0) {
      from = n > 8 ? n - 7 : 1
      for (k = from; k <= n; ++k) print "  " out[k]
    }
  }
  /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); name = $0; n = 0; inside = 0; next }
  /^Output:$/ { getline; inside = 1; next }
  /^<end of output>$/ { inside = 0; next }
  inside { out[++n] = $0; next }
  /^Test time = / { elapsed = $4 " s"; next }
  /^Test Failed\.$/ { report() }
' "$log"

#!/usr/bin/env bash
# make demo: builds tolka2.dll, the sample host and the translator's tools for
# x64, then runs the host under Wine on a virtual display once per language
# (built-in English, German, Hebrew mirrored right to left, and a
# pseudo-translation that tolka2-extract and tolka2-pseudo make from the
# sample's own resources and sources). Each run prints every text before and
# after translation and saves PNG pictures of the dialog and of its open View
# menu to build/demo/. tolka2-fit then measures the dialog in German, Hebrew
# and the pseudo-translation, prints the texts that do not fit, and writes a
# picture of every dialog and menu in every language (and of each page of
# the dialog's tab control) with the contact sheet build/demo/fit/index.html. The Unicode sample, whose texts are UTF-16 and
# partly outside the ANSI code page, is shown with its built-in texts and in
# German.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${TOLKA2_DEMO_BUILD:-$root/build/windows-x64}
out=$root/build/demo
loader=/usr/lib/wine/wine64

if [ "${1:-}" != "--on-display" ]; then
  start=$(date +%s)
  echo "==== building tolka2.dll and the sample hosts (windows-x64) in $build"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset windows-x64 -B "$build" >/dev/null
  fi
  cmake --build "$build" --target tolka2 tolka2-sample tolka2-unicode-sample tolka2-extract tolka2-pseudo tolka2-fit -j "${JOBS:-$(nproc)}"
  mkdir -p "$out"
  rm -f "$out"/*.png
  rm -rf "$out/fit"
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display
  echo
  echo "Pictures of the dialog and its menu in each language are in $out:"
  ls -1 "$out"/*.png | sed 's/^/  /'
  echo "tolka2-fit's contact sheet of every dialog and menu in every language: $out/fit/index.html"
  echo "make demo took $(( $(date +%s) - start )) s."
  exit 0
fi

# On the virtual display. The demo has its own Wine prefix, in which Wine
# draws the window frames itself (there is no window manager), with the
# symbol font of their buttons. Texts use the system's fonts through
# fontconfig (DejaVu covers Latin and Hebrew).
prefix=$out/wineprefix
run() { timeout 120 "$root/cmake/wine-run.sh" "$prefix" "$loader" "$@"; }
export LC_ALL=C.UTF-8
if [ ! -f "$prefix/.frames-drawn-by-wine" ]; then
  echo "==== preparing the Wine prefix $prefix (once)"
  run reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
  touch "$prefix/.frames-drawn-by-wine"
fi

bin=$build/bin
# Wine's drive Z: is the root of the Unix file system.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
show() {
  local name=$1 title=$2
  shift 2
  echo
  echo "==== $title"
  run "$bin/tolka2-sample.exe" --report "$@" \
    --picture "$(windows_path "$out/$name-dialog.bmp")" --menu-picture "$(windows_path "$out/$name-menu.bmp")"
  for picture in dialog menu; do
    bmptopnm "$out/$name-$picture.bmp" 2>/dev/null | pnmtopng -compression 9 >"$out/$name-$picture.png" 2>/dev/null
    rm -f "$out/$name-$picture.bmp"
  done
}

show_unicode() {
  local name=$1 title=$2
  shift 2
  echo
  echo "==== $title"
  run "$bin/tolka2-unicode-sample.exe" --report "$@" --picture "$(windows_path "$out/$name-dialog.bmp")"
  bmptopnm "$out/$name-dialog.bmp" 2>/dev/null | pnmtopng -compression 9 >"$out/$name-dialog.png" 2>/dev/null
  rm -f "$out/$name-dialog.bmp"
}

show english "Built-in texts (English): nothing is translated"
show german "German: tkTranslateDialogW and tkTranslateMenuW with lang/de.lang" --lang "$(windows_path "$bin/lang/de.lang")"
show hebrew "Hebrew: translated, then mirrored with tkSetDialogLayout (lang/he.lang)" --lang "$(windows_path "$bin/lang/he.lang")" --rtl

show_unicode unicode-english "Unicode sample, built-in texts: UTF-16, several outside code page 1252"
show_unicode unicode-german "Unicode sample in German: the same calls, and tkTranslateWideStrW for its L\"...\" text" \
  --lang "$(windows_path "$bin/lang/de.lang")"

# The pseudo-translation is made now from the sample's resource script and
# the texts its sources mark with BUILT_IN, with paths relative to the
# project so that the template's comments name the sources as they stand.
echo
echo "==== making a pseudo-translation: tolka2-extract, then tolka2-pseudo"
template=$out/sample-template.lang
pseudo=$out/pseudo.lang
(cd "$root" && run "$bin/tolka2-extract.exe" --keyword BUILT_IN -o "$(windows_path "$template")" \
  samples/sample.rc samples/built_in_texts.h)
run "$bin/tolka2-pseudo.exe" -o "$(windows_path "$pseudo")" "$(windows_path "$template")"
echo "$(grep -c '^"' "$pseudo") texts in $pseudo"
show pseudo "Pseudo-translation: every text accented, a third longer, in brackets ($pseudo)" \
  --lang "$(windows_path "$pseudo")"

# Paths relative to the project, so that the findings name them shortly.
echo
echo "==== tolka2-fit: the dialog in German, Hebrew (mirrored) and the pseudo-translation, measured"
rel_bin=$(realpath --relative-to="$root" "$bin")
rel_out=$(realpath --relative-to="$root" "$out")
fit_status=0
# The tab pages' controls as samples/settings_dialog.cpp shows them.
general=IDC_SCHEDULE_GROUP,IDC_DAILY,IDC_WEEKLY,IDC_MONTHLY,IDC_COMPRESS,IDC_VERIFY,IDC_HIDDEN
general=$general,IDC_NAME_LABEL,IDC_NAME,IDC_CHECK_LABEL,IDC_CHECK_RESULT,IDC_RECENT_LABEL,IDC_RECENT
general=$general,IDC_COLD_NOTE,IDC_SUMMARY,IDC_GUIDE,IDC_APPLY_HINT
(cd "$root" && run "$bin/tolka2-fit.exe" --script samples/sample.rc --tab "IDC_TABS=General|Folders|About" \
  --page "IDC_TABS:1=$general" --page IDC_TABS:2=IDC_FOLDERS_LABEL,IDC_FOLDERS,IDC_ADD,IDC_REMOVE \
  --page IDC_TABS:3=IDC_VERSION,IDC_ABOUT_TEXT --pictures "$rel_out/fit" \
  "$rel_bin/tolka2-sample.exe" "$rel_bin/lang/de.lang" "$rel_bin/lang/he.lang" "$rel_out/pseudo.lang") || fit_status=$?
echo "(tolka2-fit exit status $fit_status: 1 when a translated text does not fit)"
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

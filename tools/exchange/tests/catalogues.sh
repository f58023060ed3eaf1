#!/usr/bin/env bash
# Real catalogues: each gettext catalogue named (or, with "all", every one
# under /usr/share/locale) unpacked with msgunfmt, imported with
# tolka2-import, and compared entry by entry with what gettext's dgettext
# gives (catalogue_probe). Prints a line per catalogue and the totals.
#   catalogues.sh BIN-DIR PROBE all|CATALOGUE.mo...
set -u
bin=$1 probe=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dgettext translates only under a locale that is not C: one made here.
localedef -i en_US -f UTF-8 "$work/locales/en_US.UTF-8" 2>/dev/null || mkdir -p "$work/locales" && localedef -i en_US -f UTF-8 "$work/locales/en_US.UTF-8" || exit 2
if [ "$1" = all ]; then
  mapfile -t catalogues < <(find /usr/share/locale -name '*.mo' | sort)
else
  catalogues=("$@")
fi
status=0 total_plain=0 total_same=0 total_guarded=0 total_differ=0 total_uncharset=0 import_errors=0
for mo in "${catalogues[@]}"; do
  # /usr/share/locale/LANG/LC_MESSAGES/DOMAIN.mo
  domain=$(basename "$mo" .mo)
  language=$(basename "$(dirname "$(dirname "$mo")")")
  root=$(dirname "$(dirname "$(dirname "$mo")")")
  msgunfmt -o "$work/c.po" "$mo" 2>/dev/null || { echo "$mo: msgunfmt failed"; status=1; continue; }
  "$bin/tolka2-import" -o "$work/c.lang" "$work/c.po" 2>"$work/err.txt"
  case $? in
    0) ;;
    1) import_errors=$((import_errors + $(grep -c ': error: the same text as at line' "$work/err.txt")))
       if grep ': error: ' "$work/err.txt" | grep -v ': error: the same text as at line' | head -3 | grep .; then status=1; fi ;;
    *) echo "$mo: not imported: $(head -3 "$work/err.txt")"; status=1; continue ;;
  esac
  line=$(LOCPATH="$work/locales" LC_ALL=en_US.UTF-8 LANGUAGE=$language "$probe" "$mo" "$work/c.lang" "$domain" "$root")
  [ $? -eq 0 ] || status=1
  echo "$mo: $(echo "$line" | tail -1)"
  echo "$line" | grep '^differ: ' | head -5
  read -r _ p _ s _ g _ d _ u < <(echo "$line" | tail -1)
  total_plain=$((total_plain + p)) total_same=$((total_same + s)) total_guarded=$((total_guarded + g))
  total_differ=$((total_differ + d)) total_uncharset=$((total_uncharset + u))
done
echo "${#catalogues[@]} catalogues: $total_plain plain entries, $total_same the same translation through the library, $total_guarded kept back by the placeholder guard, $total_differ different, $total_uncharset in catalogues that name no charset (msgunfmt drops their 8-bit bytes); $import_errors import errors (contexts giving one text two translations)"
[ "$total_plain" -gt 0 ] || status=1
exit $status

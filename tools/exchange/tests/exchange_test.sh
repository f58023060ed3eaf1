#!/usr/bin/env bash
# The exchange tools judged by the real tools of the formats: gettext's
# msgfmt -c and msgcat, the Translate Toolkit's pofilter, po2xliff and
# xliff2po, xmllint with the XLIFF 1.2 and 2.0 schemas (in SCHEMAS), and the
# library itself (through translate_probe).
#   exchange_test.sh CASE BIN-DIR PROBE FIXTURES
set -u
case_name=$1 bin=$2 probe=$3 fixtures=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export_=("$bin/tolka2-export") import_=("$bin/tolka2-import")
# The native build runs the programs as they are; a Windows build through
# the emulator given in RUN.
if [ -n "${RUN:-}" ]; then export_=($RUN "$bin/tolka2-export.exe"); import_=($RUN "$bin/tolka2-import.exe"); fi

# Round trip through PO, judged by gettext and the Translate Toolkit.
po_round_trip() {
  local lang=$1 name
  name=$(basename "$lang" .lang)
  cp "$lang" "$name.lang"
  "${export_[@]}" -o "$name.po" "$name.lang" 2>err.txt || fail "export $name: $(cat err.txt)"
  msgfmt -c --check-format -o "$name.mo" "$name.po" 2>msgfmt.txt || fail "msgfmt -c $name.po: $(cat msgfmt.txt)"
  pofilter -i "$name.po" -o filtered.po >/dev/null 2>pofilter.txt || fail "pofilter $name.po: $(cat pofilter.txt)"
  "${import_[@]}" -o back.lang "$name.po" 2>err.txt || fail "import $name.po: $(cat err.txt)"
  cmp -s "$name.lang" back.lang || fail "$name.lang -> PO -> language file differs: $(diff "$name.lang" back.lang)"
  # msgcat reads it and writes the same content: what it writes comes back
  # as the same language file.
  msgcat -o cat.po "$name.po" || fail "msgcat $name.po"
  "${import_[@]}" -o cat.lang cat.po 2>err.txt || fail "import of msgcat's $name.po: $(cat err.txt)"
  cmp -s "$name.lang" cat.lang || fail "msgcat changed the content of $name.po: $(diff "$name.lang" cat.lang)"
}

xliff_round_trip() {
  local lang=$1 version name
  name=$(basename "$lang" .lang)
  cp "$lang" "$name.lang"
  for version in xliff-1.2 xliff-2.0; do
    "${export_[@]}" --to $version -o "$name.xlf" "$name.lang" 2>err.txt || fail "export $version: $(cat err.txt)"
    xmllint --noout "$name.xlf" || fail "$name $version is not well-formed"
    schema=$SCHEMAS/xliff-core-1.2-strict.xsd
    [ $version = xliff-2.0 ] && schema=$SCHEMAS/xliff-core-2.0.xsd
    XML_CATALOG_FILES=$SCHEMAS/catalog.xml xmllint --nonet --noout --schema "$schema" "$name.xlf" 2>schema.txt ||
      fail "$name $version is not valid against $(basename "$schema"): $(cat schema.txt)"
    "${import_[@]}" --into "$name.lang" -o back.lang "$name.xlf" 2>err.txt || fail "import $version: $(cat err.txt)"
    cmp -s "$name.lang" back.lang || fail "$name.lang -> $version -> language file differs: $(diff "$name.lang" back.lang)"
    # Without the language file, everything but the retired entries.
    "${import_[@]}" -o alone.lang "$name.xlf" 2>err.txt || fail "import $version alone: $(cat err.txt)"
    grep -v '^// retired: ' "$name.lang" | grep -v '^// kept for the next version' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' > expected.lang
    cmp -s expected.lang alone.lang || fail "$name $version alone: $(diff expected.lang alone.lang)"
  done
}

case $case_name in
  po_round_trip) po_round_trip "$fixtures/de.lang"; po_round_trip "$fixtures/exotic.lang" ;;
  xliff_round_trip) xliff_round_trip "$fixtures/de.lang"; xliff_round_trip "$fixtures/exotic.lang" ;;
  xliff_units)
    # The Translate Toolkit's XLIFF of our PO and our own XLIFF carry the
    # same units.
    cp "$fixtures/de.lang" de.lang
    "${export_[@]}" -o de.po de.lang && "${export_[@]}" --to xliff -o ours.xlf de.lang || fail "export"
    msgattrib --no-obsolete -o live.po de.po && po2xliff -i live.po -o theirs.xlf >/dev/null 2>&1 || fail "po2xliff"
    xliff2po -i theirs.xlf -o theirs.po >/dev/null 2>&1 || fail "xliff2po of po2xliff's"
    xliff2po -i ours.xlf -o ours.po >/dev/null 2>&1 || fail "xliff2po of ours"
    units() { msgcat --no-location --no-wrap --sort-output "$1" | grep -E '^(msgid|msgstr|")' | grep -v '^"[A-Z][-A-Za-z]*: '; }
    units theirs.po > theirs.txt; units ours.po > ours.txt
    [ "$(grep -c '^msgid' ours.txt)" -ge 7 ] || fail "xliff2po found too few units in ours: $(cat ours.txt)"
    cmp -s theirs.txt ours.txt || fail "the units differ: $(diff theirs.txt ours.txt)"
    # And the Translate Toolkit's XLIFF (1.1) comes in with the same entries,
    # its fuzzy entry a review pair.
    "${import_[@]}" -o theirs.lang theirs.xlf 2>err.txt || fail "import of po2xliff's XLIFF: $(cat err.txt)"
    cmp -s <(grep '^"' de.lang) <(grep '^"' theirs.lang) || fail "po2xliff's entries: $(diff de.lang theirs.lang)"
    grep -qxF '// review: "Save all files" = "Alle speichern"' theirs.lang || fail "po2xliff's fuzzy entry is no review pair"
    ;;
  editor_po)
    # A PO editor's file comes back with every translation in place, what
    # the library cannot hold said at its line.
    cp "$fixtures/editor.po" de.po
    "${import_[@]}" -o de.lang de.po 2>err.txt; status=$?
    [ $status -eq 0 ] || fail "status $status: $(cat err.txt)"
    for expected in "de.po:17:1: warning: the library has no plural forms: Plural-Forms" \
                    "de.po:43:1: warning: the library has no contexts: msgctxt \"menu\"" \
                    "de.po:50:1: warning: the library has no plural forms: the singular" \
                    "not kept: the header field Project-Id-Version" "the fuzzy flag of obsolete entries"; do
      grep -qF "$expected" err.txt || fail "no message: $expected"
    done
    printf 'Sample\n%%d of %%s done\nCopy %%s now\nFile\n%%d file\n%%d files\nA long text that an editor wraps\\nover lines.\nGone\n' > texts.txt
    ${RUN:-} "$probe" de.lang texts.txt > got.raw || fail "the library did not load it: $(cat got.raw)"
    tr -d '\r' < got.raw > got.txt
    printf '%s\n' 'Sample -> Beispiel' '%d of %s done -> %d von %s erledigt' 'Copy %s now -> (the built-in text)' \
      'File -> Datei' '%d file -> %d Datei' '%d files -> %d Dateien' \
      'A long text that an editor wraps\nover lines. -> Ein langer Text, den ein Editor umbricht\nüber Zeilen.' \
      'Gone -> (the built-in text)' > want.txt
    cmp -s want.txt got.txt || fail "translations: $(diff want.txt got.txt)"
    grep -qxF '// review: "Copy %s" = "%s kopieren"' de.lang || fail "the fuzzy entry is no review pair"
    grep -qxF '// retired: "Gone" = "Weg"' de.lang || fail "the obsolete entry is not retired"
    # And out again: PO keeps all the language file holds.
    "${export_[@]}" -o again.po de.lang 2>/dev/null && msgfmt -c --check-format -o again.mo again.po 2>/dev/null || fail "re-export"
    # (Places with spaces are read back by the language-file reader as the
    # translator's comments, which it puts first: compare from the second
    # round on.)
    grep -qxF '// My Project/app.rc:40' de.lang && grep -qxF '// Other Dir/x.rc:3' de.lang || fail "places with spaces"
    "${import_[@]}" -o again.lang again.po 2>/dev/null && "${export_[@]}" -o again2.po again.lang 2>/dev/null &&
      "${import_[@]}" -o again2.lang again2.po 2>/dev/null && cmp -s again.lang again2.lang || fail "PO -> language file -> PO -> language file"
    cmp -s <(grep -v '^// [A-Z].* [a-z].*:[0-9]*$' de.lang | sort) <(grep -v '^// [A-Z].* [a-z].*:[0-9]*$' again.lang | sort) ||
      fail "the second round lost something: $(diff de.lang again.lang)"
    ;;
  template)
    # A template gives a POT (fuzzy header, no language); named .po, a PO.
    cp "$fixtures/app.lang" de.lang
    "${export_[@]}" de.lang > app.pot 2>err.txt || fail "export: $(cat err.txt)"
    head -1 app.pot | grep -qxF '# Texts to translate, from tolka2-extract: write each translation into the empty quotation marks.' || fail "header comment"
    grep -q '^#, fuzzy$' app.pot && grep -qxF '"Language: \n"' app.pot || fail "not a POT: $(cat app.pot)"
    msgfmt -c --check-format -o app.mo app.pot || fail "msgfmt -c of the POT"
    "${export_[@]}" -o de.po de.lang 2>/dev/null && grep -qxF '"Language: de\n"' de.po && ! grep -q '^#, fuzzy$' de.po || fail "-o de.po"
    msginit --no-translator -l de -i app.pot -o init.po >/dev/null 2>&1 || fail "msginit of the POT"
    "${import_[@]}" -o init.lang init.po 2>/dev/null && cmp -s "$fixtures/app.lang" init.lang || fail "msginit's PO: $(diff "$fixtures/app.lang" init.lang)"
    ;;
  contexts)
    "${import_[@]}" -o out.lang "$fixtures/contexts.po" 2>err.txt; status=$?
    [ $status -eq 1 ] || fail "status $status"
    grep -qF "contexts.po:10:1: error: the same text as at line 6 with another translation" err.txt || fail "no error naming both lines: $(cat err.txt)"
    grep -qF "contexts.po:17:1: warning: the same text as at line 14, with the same translation" err.txt || fail "no warning for the same translation"
    ;;
  charsets)
    for f in latin1 koi8r; do
      "${import_[@]}" -o $f.lang "$fixtures/$f.po" 2>err.txt || fail "$f: $(cat err.txt)"
      case $f in
        latin1) printf '%s\n' '"Open" = "Öffnen"' '' '"Close" = "Schließen"' > want.lang ;;
        koi8r) printf '%s\n' '"Open" = "Открыть"' > want.lang ;;
      esac
      cmp -s want.lang $f.lang || fail "$f: $(diff want.lang $f.lang)"
    done
    # gettext converts a UTF-8 file into each charset; the import gives the
    # UTF-8 file's entries back.
    while read -r charset text; do
      printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "k"\nmsgstr "%s"\n' "$text" > utf8.po
      "${import_[@]}" -o want.lang utf8.po 2>/dev/null
      msgconv -t "$charset" -o converted.po utf8.po || { fail "msgconv -t $charset"; continue; }
      "${import_[@]}" -o got.lang converted.po 2>err.txt || fail "$charset: $(cat err.txt)"
      cmp -s want.lang got.lang || fail "$charset: $(diff want.lang got.lang)"
    done <<'TABLE'
ISO-8859-1 Größe à côté
ISO-8859-2 Łódź Žluťoučký
ISO-8859-5 Открыть
ISO-8859-7 Άνοιγμα
ISO-8859-15 €uro œuvre
KOI8-R Закрыть
CP1250 Příliš žluťoučký
CP1251 Сохранить
CP1252 “quoted” – dash €
CP1253 Αποθήκευση
CP1254 Dosyayı kaydet
CP1257 Išsaugoti
EUC-JP 保存する
SHIFT_JIS ファイルを開く
GB2312 打开文件
GBK 打開文件
BIG5 開啟檔案
EUC-KR 파일 열기
TABLE
    ;;
  syntax_errors)
    printf 'kept\n' > out.lang
    "${import_[@]}" -o out.lang "$fixtures/broken.po" 2>err.txt; status=$?
    [ $status -eq 2 ] || fail "status $status"
    [ "$(cat out.lang)" = kept ] || fail "the output was written: $(cat out.lang)"
    grep -qF "broken.po: error: nothing is imported while the file has these errors" err.txt || fail "no refusal: $(cat err.txt)"
    for expected in "broken.po:5:12: error: an unknown escape \\q" "broken.po:9:21: error: the string has no closing quotation mark" \
                    "broken.po:12:13: error: an octal escape that gives no character"; do
      grep -qF "$expected" err.txt || fail "no message: $expected ($(cat err.txt))"
    done
    ;;
  *) fail "no case $case_name" ;;
esac
exit $((failures > 0))

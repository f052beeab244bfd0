#!/usr/bin/env bash
# Extracts the English templates of the four translation domains from the sources.
# Usage: extract-templates.sh SOURCE_DIR OUTPUT_DIR
#
# Which domain a text belongs to follows from how the code passes it:
#   core     tr(text) in the engine, the support library, the command line and the front-end,
#            and the helpers that forward their first argument to it; tr_noop(text) marks a text
#            kept aside;
#   columns  tr(text, "columns"), trc_noop("columns", text), and the result table's column titles;
#   ui       trui(text) and ui(text) in the front-end, tr(text, "ui");
#   qtlib    qtlib::tr(text) in the Qt support widgets.
# xgettext does not tell namespaces apart: a one-argument tr is tscommon::tr outside qtlib/ and
# qtlib::tr inside it, so the front-end calls qtlib::tr nowhere.
set -euo pipefail
src=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$src"

files() { find "$@" \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort; }

extract() { # OUTPUT KEYWORD... -- FILE...
  local output=$1 keywords=()
  shift
  while [ "$1" != -- ]; do
    keywords+=("--keyword=$1")
    shift
  done
  shift
  xgettext --language=C++ --from-code=UTF-8 --force-po --omit-header --sort-by-file \
    --add-location=file --keyword "${keywords[@]}" -o "$output" "$@"
}

# The texts passed with a domain argument, from anywhere, sorted into their domains by context.
extract "$work/context.pot" 'tr:1,2c,2t' 'trc_noop:1c,2' -- $(files core cli qt qtlib tscommon)
with_context() { # DOMAIN OUTPUT
  msggrep --force-po --msgctxt --regexp="^$1\$" "$work/context.pot" | sed '/^msgctxt /d' >"$2"
}

extract "$work/core.pot" 'tr:1,1t' 'tr_noop:1' 'show:1' 'with_count:1' 'refuse:1' \
  'FSError:1,3t' 'FENNIKIN_FS_ERROR:2' -- $(files core cli tscommon qt)
extract "$work/columns.pot" 'column:2' -- core/gui/result_table_layout.cpp
with_context columns "$work/columns-context.pot"
extract "$work/ui.pot" 'trui:1' 'ui:1' 'colorRow:2' -- $(files qt)
with_context ui "$work/ui-context.pot"
extract "$work/qtlib.pot" 'tr:1,1t' -- $(files qtlib)

header() { # DOMAIN
  cat <<HEADER
# English texts of Fennikin's "$1" domain, extracted from the sources.
msgid ""
msgstr ""
"Project-Id-Version: Fennikin\\n"
"MIME-Version: 1.0\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
"Content-Transfer-Encoding: 8bit\\n"

HEADER
}

for domain in core columns ui qtlib; do
  parts=("$work/$domain.pot")
  [ -f "$work/$domain-context.pot" ] && parts+=("$work/$domain-context.pot")
  header "$domain" >"$work/$domain-header.pot"
  msgcat --force-po --use-first --sort-output "$work/$domain-header.pot" "${parts[@]}" \
    -o "$work/$domain.out"
  cp "$work/$domain.out" "$out/$domain.pot"
done

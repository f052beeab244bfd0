#!/usr/bin/env bash
# Installs a built tree twice, with `cmake --install` under a prefix and as the Debian package
# unpacked with dpkg-deb, and checks that each file lands where the desktop looks for it, that the
# desktop's validators accept the entry and the metadata, and that the installed programs run and
# find their data.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR APP_ID TRANSLATION_TESTS
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
app_id=$3
translation_tests=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The size of a PNG file as WIDTHxHEIGHT, read from its header.
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ')
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$bytes"
  echo "$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))x$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
}

# What the installed completion offers for a few command lines, as bash would ask it.
check_completion() { # SCRIPT
  local got
  got=$(bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    complete_line() {
      COMP_WORDS=("$@")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="${COMP_WORDS[*]}"
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _fennikin_cli 2>/dev/null
      echo "${COMPREPLY[*]}"
    }
    complete_line fennikin-cli --scan
    complete_line fennikin-cli --mode m
    complete_line fennikin-cli --tags artist,ti
    complete_line fennikin-cli --act h
    complete_line fennikin-cli --format ""
  ' _ "$1") || fail "the completion script does not load"
  local expected="--scan-type
music
artist,title
hardlink
text json csv fennikin"
  [ "$got" = "$expected" ] || fail "the completion offers:
$got
instead of:
$expected"
}

check_tree() { # ROOT: the installation prefix, /usr in the package
  local root=$1 size file
  for file in \
    bin/fennikin bin/fennikin-cli \
    lib/fennikin/fennikin-qtpe.so \
    share/fennikin/help/index.html \
    "share/applications/$app_id.desktop" \
    "share/metainfo/$app_id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" \
    share/man/man1/fennikin-cli.1 \
    share/bash-completion/completions/fennikin-cli; do
    [ -f "$root/$file" ] || fail "$root: $file is missing"
  done
  for file in bin/fennikin bin/fennikin-cli; do
    [ -x "$root/$file" ] || fail "$root: $file is not executable"
  done
  for domain in core columns ui qtlib; do
    file=share/fennikin/locale/fr/LC_MESSAGES/$domain.mo
    [ -f "$root/$file" ] || fail "$root: $file is missing"
  done
  for size in 16 22 24 32 48 64 128 256 512; do
    file=share/icons/hicolor/${size}x${size}/apps/$app_id.png
    if [ ! -f "$root/$file" ]; then
      fail "$root: $file is missing"
    elif [ "$(png_size "$root/$file")" != "${size}x${size}" ]; then
      fail "$root: $file is $(png_size "$root/$file"), not ${size}x${size}"
    fi
  done
  desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate"
  # The entry starts the installed program, shows the installed icon, and the metadata names the
  # entry.
  grep -qx 'Exec=fennikin' "$root/share/applications/$app_id.desktop" || fail "Exec is not fennikin"
  grep -qx "Icon=$app_id" "$root/share/applications/$app_id.desktop" || fail "Icon is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$root/share/metainfo/$app_id.metainfo.xml" || fail "the metadata does not name the entry"
  MANWIDTH=80 man --warnings -l "$root/share/man/man1/fennikin-cli.1" 2>"$work/man.err" >/dev/null ||
    fail "man cannot show the manual page"
  [ -s "$work/man.err" ] && fail "the manual page has warnings: $(cat "$work/man.err")"
  check_completion "$root/share/bash-completion/completions/fennikin-cli"
  "$root/bin/fennikin-cli" --version >/dev/null || fail "the installed fennikin-cli does not run"
  # A picture scan loads the picture module from the installed tree.
  mkdir -p "$work/no-pictures"
  "$root/bin/fennikin-cli" --mode picture --quiet "$work/no-pictures" >/dev/null 2>"$work/picture.err" ||
    fail "the installed fennikin-cli cannot scan pictures: $(cat "$work/picture.err")"
}

# The manual page lists every option of the program's own usage text.
usage=$("$build/bin/fennikin-cli" --help)
for option in $(grep -oE '^  --[a-z-]+' <<<"$usage"); do
  grep -qF -- "${option//-/\\-}" "$source/man/fennikin-cli.1" || fail "the manual page lacks $option"
  grep -qF -- "$option" "$source/completion/fennikin-cli" ||
    fail "the completion lacks $option"
done

# cmake --install under a prefix of our own.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
check_tree "$work/prefix"
# An installed program finds its data under its own prefix: a program that looks for it the way
# the application does, placed beside the installed ones.
cp "$translation_tests" "$work/prefix/bin/"
QT_QPA_PLATFORM=offscreen "$work/prefix/bin/$(basename "$translation_tests")" \
  --gtest_filter='DataFolders.*' --gtest_brief=1 || fail "the installed data is not found"
rm "$work/prefix/bin/$(basename "$translation_tests")"

# The Debian package, with the dependencies that dpkg-shlibdeps computed.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log") ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6core6 libc6 libqt6svg6; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "installation layout checked"

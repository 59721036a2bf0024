#!/usr/bin/env bash
# Installs a build tree into a temporary DESTDIR under another prefix than the
# configured one, and checks the installation from there: the files in their
# places, the batch command computing a model file and a drawing with the
# installed default material file (the working directory is an empty folder),
# the desktop program starting, the desktop entry, the file types and the
# manual pages.
# Usage: tests/install/install_test.sh BUILD_DIR SOURCE_DIR BINDIR DATADIR MANDIR VERSION [LIBDIR]
# (the install folders as CMake's GNUInstallDirs gives them, e.g. bin share
# share/man, the project version, and lib where the page module goes; without
# LIBDIR the pages are not checked).
# Exit status: 0 passed, 1 failed, 77 every check passed but one of the
# checking tools (desktop-file-validate) is missing.
set -uo pipefail

build="$(cd "${1:?build folder}" && pwd)"
src="$(cd "${2:?source folder}" && pwd)"
prefix=/opt/qz1-test

tmp="$(mktemp -d "${TMPDIR:-/tmp}/qz1-install-test.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
stage="$tmp/stage"
root="$stage$prefix"
work="$tmp/work"  # the working directory of the runs: empty
mkdir -p "$work"

failures=0
missing_tool=""
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
note() { echo "note: $*"; }

bindir="${3:?bindir}"
datadir="${4:?datadir}"
mandir="${5:?mandir}"
version="${6:?version}"
libdir="${7:-}"
for d in "$bindir" "$datadir" "$mandir" $libdir; do
  case "$d" in
    /*) echo "the install folders are configured as absolute paths ($d): no relocatable installation to test"
        exit 77 ;;
  esac
done

# ---- install ----------------------------------------------------------------
if ! DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

# Nothing lands outside the prefix, and the pieces are where a Linux
# installation keeps them.
if [ -n "$(find "$stage" -mindepth 1 -maxdepth 1 ! -name opt)" ] || \
   [ -n "$(find "$stage/opt" -mindepth 1 -maxdepth 1 ! -name qz1-test)" ]; then
  fail "files installed outside $prefix: $(cd "$stage" && find . -maxdepth 2 | sort | tr '\n' ' ')"
fi
for f in "$bindir/qz1" "$bindir/qz1-batch"; do
  [ -x "$root/$f" ] || fail "$prefix/$f is not installed as a program"
done
for f in "$datadir/qz1/material.mdf" \
         "$datadir/applications/qz1.desktop" \
         "$datadir/icons/hicolor/scalable/apps/qz1.svg" \
         "$datadir/mime/packages/qz1.xml" \
         "$mandir/man1/qz1.1" "$mandir/man1/qz1-batch.1" \
         "$datadir/doc/qz1/LICENSE" "$datadir/doc/qz1/CHANGELOG.md" \
         "$datadir/doc/qz1/README.md" "$datadir/doc/qz1/docs/batch.md" "$datadir/doc/qz1/docs/file-formats.md"; do
  [ -f "$root/$f" ] || fail "$prefix/$f is not installed"
done
cmp -s "$src/data/material.mdf" "$root/$datadir/qz1/material.mdf" ||
  fail "the installed material.mdf differs from data/material.mdf"
cmp -s "$src/data/icons/qz1.svg" "$root/$datadir/icons/hicolor/scalable/apps/qz1.svg" ||
  fail "the installed icon differs from data/icons/qz1.svg"

batch="$root/$bindir/qz1-batch"
installed_mdf="$root/$datadir/qz1/material.mdf"

# ---- the batch command --------------------------------------------------------
# run NAME PROGRAM ARGS...: runs in the empty working folder, keeps stdout,
# stderr and the status in $tmp/NAME.{out,err,rc}.
run() {
  local name="$1"
  shift
  (cd "$work" && timeout 300 "$@" >"$tmp/$name.out" 2>"$tmp/$name.err")
  echo $? >"$tmp/$name.rc"
}
expect_results() {
  local name="$1"
  local rc
  rc="$(cat "$tmp/$name.rc")"
  if [ "$rc" != 0 ]; then
    fail "$name: status $rc"
    sed 's/^/  /' "$tmp/$name.err" >&2
    return
  fi
  for want in "KA" "βl" "ψ" "heat balance"; do
    grep -qi -- "$want" "$tmp/$name.out" || fail "$name: no '$want' in the output"
  done
}

run model "$batch" "$src/examples/plain_wall.qz1"
expect_results model

dxf_args=(--dxf "$src/examples/t_junction_layers.dxf" --layers "$src/examples/t_junction_layers.txt" --pitch 2.9)
run dxf "$batch" "${dxf_args[@]}"
expect_results dxf
# The same drawing computed by the build tree's program (which reads the
# material file beside it) gives the same results; only the log's clock
# times (計算開始時刻, 計算終了時刻) and the path of the material file each
# read may differ, and each must name its own.
run dxf_build "$build/qz1-batch" "${dxf_args[@]}"
grep -q "^materials: $build/material.mdf (the default material file)\$" "$tmp/dxf_build.out" ||
  fail "the build tree's qz1-batch does not name the material file beside it"
grep -q "^materials: $stage$prefix/share/qz1/material.mdf (the default material file)\$" "$tmp/dxf.out" ||
  fail "the installed qz1-batch does not name the installation's material file"
if [ "$(cat "$tmp/dxf.rc")" = 0 ] &&
   ! diff <(grep -v '時刻\|^materials: ' "$tmp/dxf_build.out") <(grep -v '時刻\|^materials: ' "$tmp/dxf.out") >"$tmp/dxf.diff"; then
  fail "the installed qz1-batch computes the drawing differently from the build tree's"
  head -n 20 "$tmp/dxf.diff" >&2
fi

# The material file read is the installation's own, not a fallback to the
# configured data folder or the source tree: spoilt, it stops the run with a
# message that names it.
# The installed command draws a page with its installed module
# (<libdir>/qz1/qz1-pages.so), the same page as the build tree's, and loads
# Qt only then: the program itself does not link it.
if [ -n "$libdir" ] && [ -f "$build/qz1-pages.so" ]; then
  module="$root/$libdir/qz1/qz1-pages.so"
  [ -f "$module" ] || fail "$prefix/$libdir/qz1/qz1-pages.so is not installed"
  if ldd "$batch" | grep -q Qt6; then fail "the installed qz1-batch links Qt"; fi
  run page "$batch" "$src/examples/plain_wall.qz1" --no-error-bars --page "$tmp/page.png" --page "$tmp/page.pdf"
  run page_build "$build/qz1-batch" "$src/examples/plain_wall.qz1" --no-error-bars \
    --page "$tmp/page_build.png" --page "$tmp/page_build.pdf"
  if [ "$(cat "$tmp/page.rc")" != 0 ]; then
    fail "the installed qz1-batch does not draw a page: status $(cat "$tmp/page.rc")"
    sed 's/^/  /' "$tmp/page.err" >&2
  else
    for ext in png pdf; do
      cmp -s "$tmp/page.$ext" "$tmp/page_build.$ext" ||
        fail "the installed qz1-batch draws the $ext page differently from the build tree's"
    done
  fi
  # Without its module the installed command says which file it looked for.
  mv "$module" "$tmp/qz1-pages.so.kept"
  run nomodule "$batch" "$src/examples/plain_wall.qz1" --no-error-bars --page "$tmp/nomodule.png"
  if [ "$(cat "$tmp/nomodule.rc")" != 1 ]; then
    fail "the installed qz1-batch without its module: status $(cat "$tmp/nomodule.rc"), not 1"
  elif ! grep -qF "$module" "$tmp/nomodule.err"; then
    fail "the message about the missing module does not name $module"
    sed 's/^/  /' "$tmp/nomodule.err" >&2
  fi
  mv "$tmp/qz1-pages.so.kept" "$module"
fi

cp "$installed_mdf" "$tmp/material.mdf.good"
head -n 5 "$tmp/material.mdf.good" >"$installed_mdf"
run spoilt "$batch" "${dxf_args[@]}"
if [ "$(cat "$tmp/spoilt.rc")" = 0 ]; then
  fail "a spoilt installed material.mdf went unnoticed: the installed program read another material file"
elif ! grep -qF "$installed_mdf" "$tmp/spoilt.err"; then
  fail "the message about the spoilt material file does not name $installed_mdf"
  sed 's/^/  /' "$tmp/spoilt.err" >&2
fi
cp "$tmp/material.mdf.good" "$installed_mdf"

# ---- the desktop program --------------------------------------------------------
# Until the program reads --version it would open its windows instead, so
# the check waits for the option to appear in its main().
if grep -qi 'version' "$src/src/app/main.cpp"; then
  run gui_version env QT_QPA_PLATFORM=offscreen "$root/$bindir/qz1" --version
  rc="$(cat "$tmp/gui_version.rc")"
  [ "$rc" = 0 ] || fail "qz1 --version: status $rc ($(head -c 300 "$tmp/gui_version.err"))"
  grep -qx "qz1 $version" "$tmp/gui_version.out" ||
    fail "qz1 --version printed '$(head -c 200 "$tmp/gui_version.out")', not 'qz1 $version'"
  run gui_help env QT_QPA_PLATFORM=offscreen "$root/$bindir/qz1" --help
  rc="$(cat "$tmp/gui_help.rc")"
  [ "$rc" = 0 ] || fail "qz1 --help: status $rc ($(head -c 300 "$tmp/gui_help.err"))"
  gui_help="$tmp/gui_help.out"
else
  note "qz1 has no --version yet: checked only that it is installed"
fi
missing_libs="$(ldd "$root/$bindir/qz1" "$batch" 2>&1 | grep 'not found')"
[ -z "$missing_libs" ] || fail "libraries of the installed programs are missing: $missing_libs"

# ---- desktop entry, icon, file types -------------------------------------------
desktop="$root/$datadir/applications/qz1.desktop"
mime="$root/$datadir/mime/packages/qz1.xml"
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
else
  missing_tool="desktop-file-validate (package desktop-file-utils)"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = "qz1 %f" ] || fail "the desktop entry runs '$(entry Exec)'"
[ -f "$root/$datadir/icons/hicolor/scalable/apps/$(entry Icon).svg" ] || fail "no icon file for Icon=$(entry Icon)"
for type in $(entry MimeType | tr ';' ' '); do
  grep -q "<mime-type type=\"$type\"" "$mime" || fail "the desktop entry opens $type, which qz1.xml does not declare"
done

if command -v xmllint >/dev/null; then
  xmllint --noout "$mime" || fail "qz1.xml is not well-formed XML"
  xmllint --noout "$root/$datadir/icons/hicolor/scalable/apps/qz1.svg" || fail "qz1.svg is not well-formed XML"
else
  note "xmllint is missing: the XML files are not checked"
fi
# The shared-mime-info database built from the installed declarations maps
# the two extensions to their types.
if command -v update-mime-database >/dev/null; then
  cp -r "$root/$datadir/mime" "$tmp/mime"
  if update-mime-database "$tmp/mime" >"$tmp/mime.log" 2>&1; then
    grep -q ':application/x-qz1-model:\*\.qz1$' "$tmp/mime/globs2" || fail "the mime database has no *.qz1 → application/x-qz1-model"
    grep -q ':application/x-qz1-materials:\*\.mdf$' "$tmp/mime/globs2" || fail "the mime database has no *.mdf → application/x-qz1-materials"
  else
    fail "update-mime-database refuses qz1.xml: $(cat "$tmp/mime.log")"
  fi
else
  note "update-mime-database is missing: the file types are not compiled"
fi

# ---- manual pages ------------------------------------------------------------------
if command -v groff >/dev/null; then
  for page in qz1.1 qz1-batch.1; do
    warnings="$(groff -k -man -Tutf8 -ww -z "$root/$mandir/man1/$page" 2>&1)"
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
  for page in qz1.1 qz1-batch.1; do
    grep -q "^\.TH .*\"QZ1 $version\"" "$root/$mandir/man1/$page" || fail "$page does not name version $version"
  done
  # Every option of a program's --help is described on its page.
  "$batch" --help >"$tmp/help.txt" 2>&1 || fail "qz1-batch --help: status $?"
  pages=("qz1-batch:$tmp/help.txt")
  [ -n "${gui_help:-}" ] && pages+=("qz1:$gui_help")
  for entry in "${pages[@]}"; do
    name="${entry%%:*}"
    help="${entry#*:}"
    groff -k -man -rLL=300n -rHY=0 -Tascii -P-c -P-b -P-u "$root/$mandir/man1/$name.1" 2>/dev/null >"$tmp/$name.txt"
    for opt in $(grep -o -- '--[a-z][a-z-]*' "$help" | sort -u); do
      grep -q -- "$opt" "$tmp/$name.txt" || fail "$name.1 does not describe $opt (in $name --help)"
    done
  done
else
  note "groff is missing: the manual pages are not checked"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
if [ -n "$missing_tool" ]; then
  echo "every other check passed; skipped: $missing_tool is missing"
  exit 77
fi
echo "installation checked"

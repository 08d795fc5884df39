#!/usr/bin/env bash
# Packs the finished build into its Debian package and checks what a user would get: the package's file
# list and dependencies, Debian's own checks (lintian: no error), the desktop entry and AppStream file as
# installed, the installed programs running from a staging prefix, and man pages that name every option the
# programs' --help names.
# Usage: check-package.sh BUILD_DIR SOURCE_DIR [CMAKE CPACK]
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
cmake=${3:-cmake}
cpack=${4:-cpack}
app_id=org.example.lumora

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- the package --------------------------------------------------------------------------------------
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack did not make the package"; }
debs=("$work"/cpack/lumora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one lumora_*.deb, found: ${debs[*]}"
deb=${debs[0]}

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$' | sort >"$work/files"

expected=(
  /usr/bin/lumora /usr/bin/lumora-batch /usr/bin/lumora-exif /usr/bin/patchwell
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for page in lumora lumora-batch lumora-exif patchwell; do
  expected+=("/usr/share/man/man1/$page.1.gz")
done
# The help: the compiled help file and the collection that registers it.
expected+=(/usr/share/lumora/help/lumora.qch /usr/share/lumora/help/lumora.qhc)
# Debian's documentation of every package.
expected+=(/usr/share/doc/lumora/copyright /usr/share/doc/lumora/changelog.gz)
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done

# Nothing beyond the programs and their shared files: no tests, benchmarks or build folders.
unexpected=$(grep -vE '^/usr(/bin|/share)?$|^/usr/bin/[^/]+$|^/usr/share/(applications|metainfo|icons|man|lumora|doc)(/.*)?$' \
  "$work/files" || true)
[ -z "$unexpected" ] || fail "files outside the installed layout: $unexpected"
stray=$(grep -E '^/usr/bin/' "$work/files" | grep -vxE '/usr/bin/(lumora|lumora-batch|lumora-exif|patchwell)' || true)
[ -z "$stray" ] || fail "programs that do not belong in the package: $stray"

# dpkg-shlibdeps filled in what the programs link against.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6widgets6 libsodium23 libcurl4; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = lumora ] || fail "the package is not called lumora"
# "Vorschau" and "Protokolle anzeigen" open files through xdg-open.
grep -q '\bxdg-utils\b' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks xdg-utils"

# Debian's checks of a package: an error (E:) fails, warnings are shown.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { grep -E '^[EW]:' "$work/lintian.log" >&2; fail "lintian finds errors in the package"; }
warnings=$(grep -c '^W:' "$work/lintian.log" || true)
grep '^W:' "$work/lintian.log" || true

# --- installed into a staging prefix -------------------------------------------------------------------
stage="$work/stage"
DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

desktop-file-validate "$stage/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo file"
grep -qx "Icon=$app_id" "$stage/usr/share/applications/$app_id.desktop" || fail "the menu entry names another icon"

help=$("$stage/usr/bin/lumora-batch" --help) || fail "the installed lumora-batch --help failed"
grep -q "lumora-batch sort" <<<"$help" || fail "lumora-batch --help shows no usage: $help"

# Every option a program's --help names is described in its man page.
for program in lumora-batch lumora-exif patchwell; do
  usage=$("$stage/usr/bin/$program" --help 2>&1) || fail "$program --help failed"
  page=$(gzip -dc "$stage/usr/share/man/man1/$program.1.gz" | sed 's/\\-/-/g')
  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "the man page of $program does not describe $option"
  done
done

echo "package $(basename "$deb"): $(wc -l <"$work/files") entries, lintian warnings: $warnings, Depends: $depends"

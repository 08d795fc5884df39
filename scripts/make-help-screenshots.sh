#!/usr/bin/env bash
# Makes the pictures of the help pages again, after a window changed: builds lumora-help-screens, copies
# sample photos into "/tmp/Fotos/Urlaub 2009" (named and dated as a camera would), opens every window
# under Xvfb and saves one PNG per window into lumora/app/help/bilder. Commit the pictures afterwards.
# Run on demand; the tests do not run it. BUILD_DIR names another build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
pictures=lumora/app/help/bilder
photos_root=/tmp/Fotos
testdata=${LUMORA_TESTDATA_DIR:-../shared/testdata}/photos

if [ -e "$photos_root" ]; then
  echo "$photos_root exists already; it is not ours to change. Move it away and run again." >&2
  exit 1
fi
for tool in xvfb-run Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

cmake --build "$build" --target lumora-help-screens lumora_help_file

trap 'rm -rf "$photos_root"' EXIT
album="$photos_root/Urlaub 2009"
mkdir -p "$album" "$pictures"
# source photo, name on the card, file time
while read -r source name stamp; do
  cp "$testdata/$source" "$album/$name"
  touch -d "$stamp" "$album/$name"
done <<'EOF'
Canon_40D.jpg IMG_4711.JPG 2009-08-15T14:23:06
Canon_PowerShot_S40.jpg IMG_4712.JPG 2009-08-15T16:02:40
Nikon_D70.jpg DSC_0815.JPG 2009-08-16T09:12:18
Nikon_COOLPIX_P1.jpg DSCN0042.JPG 2009-08-16T11:45:02
Olympus_C8080WZ.jpg P8170012.JPG 2009-08-17T10:30:54
Fujifilm_FinePix_E500.jpg DSCF1234.JPG 2009-08-17T19:05:12
Panasonic_DMC-FZ30.jpg P1000123.JPG 2009-08-18T08:41:36
Pentax_K10D.jpg IMGP2041.JPG 2009-08-18T13:17:20
Kodak_CX7530.jpg 100_0345.JPG 2009-08-19T15:55:08
Konica_Minolta_DiMAGE_Z3.jpg PICT0007.JPG 2009-08-20T12:00:44
Sony_HDR-HC3.jpg DSC00042.JPG 2009-08-21T17:20:10
PaintTool_sample.jpg Scan_001.jpg 2009-08-22T20:14:00
EOF

xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$build/bin/lumora-help-screens" "$pictures" "$album"
echo "Pictures written to $pictures; check them and commit."

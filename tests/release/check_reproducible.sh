#!/usr/bin/env bash
# Builds the release downloads twice from this tree (scripts/release.sh) and checks that every
# artifact is the same, byte for byte: two copies of the tree in folders of different path lengths,
# built one after the other (so at different times), with another time zone, locale and umask.
# On a difference it names the file and shows where the two differ (diffoscope where installed,
# else the first differing offsets). Then checks the first build's SBOM and notices
# (check_release.py). Writes a JUnit report, one case per artifact and per check.
#
#   tests/release/check_reproducible.sh <JUnit report to write>
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
report=$(realpath -m "$1")

work=$(mktemp -d /tmp/torkvane-repro.XXXXXX)
trap 'rm -rf "$work"' EXIT
first=$work/a
second=$work/a-second-folder-whose-path-is-longer/b

# The build's time: the same for both, as a rebuild of a release's source gets it (the copies hold
# no git history).
SOURCE_DATE_EPOCH=$(cmake -DSOURCE="$root" -P cmake/source_date_epoch.cmake) || exit 1
export SOURCE_DATE_EPOCH

copy_tree() {
  mkdir -p "$1"
  tar -C "$root" --exclude='./build*' --exclude='./release*' --exclude='./.tools' --exclude='./.git' \
    --exclude='./ui/node_modules' --exclude='./ui/dist' -cf - . | tar -C "$1" -xf -
  # Set-up's downloads (Node.js, the WebView2 SDK, brotli's source) and the pinned npm packages
  # serve both, as they would serve a rebuilder: fetched again, they would be the same.
  ln -s "$root/.tools" "$1/.tools"
  if [ -d "$root/ui/node_modules" ]; then cp -a "$root/ui/node_modules" "$1/ui/"; fi
}

build() { # <tree> <time zone> <locale> <umask>
  local log=$work/$(basename "$1").log
  echo "Building the release in $1 (TZ=$2 LC_ALL=$3 umask $4)"
  if ! (cd "$1" && umask "$4" && TZ=$2 LC_ALL=$3 LANG=$3 scripts/release.sh --out "$1/release") >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAILED: the release build in $1 failed" >&2
    return 1
  fi
}

start=$SECONDS
copy_tree "$first" && copy_tree "$second" || exit 1
status=0
build "$first" UTC C 022 || status=1
build "$second" XXX-13:45 C.UTF-8 027 || status=1
echo "Both builds took $(((SECONDS - start) / 60)) min"

# What differs, shown: diffoscope where installed, else the first differing offsets and bytes.
show_difference() {
  if command -v diffoscope >/dev/null; then
    timeout 300 diffoscope --text - "$1" "$2" 2>&1 | head -n 120
  elif [ -d "$1" ]; then
    diff -r "$1" "$2" | head -n 40
  else
    cmp -l "$1" "$2" | head -n 10 | while read -r offset a b; do
      printf 'offset %d: %s / %s\n' "$((offset - 1))" "$a" "$b"
    done
    offset=$(cmp "$1" "$2" | grep -oE 'byte [0-9]+' | grep -oE '[0-9]+')
    if [ -n "$offset" ]; then
      from=$(( offset > 33 ? offset - 33 : 0 ))
      od -A d -t x1z -j "$from" -N 64 "$1"
      od -A d -t x1z -j "$from" -N 64 "$2"
    fi
  fi
}

cases=""
failures=0
count=0
xml_escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }
check() { # <name> <path in the tree>
  local a=$first/$2 b=$second/$2 message=""
  count=$((count + 1))
  if [ $status != 0 ]; then
    message="not built"
  elif [ ! -e "$a" ] || [ ! -e "$b" ]; then
    message="missing: $2"
  elif [ -d "$a" ] && diff -r -q "$a" "$b" >/dev/null; then
    :
  elif [ -f "$a" ] && cmp -s "$a" "$b"; then
    :
  else
    message="$2 differs between the two builds"$'\n'"$(show_difference "$a" "$b")"
  fi
  if [ -n "$message" ]; then
    failures=$((failures + 1))
    echo "FAILED: $1: $message" >&2
    cases+="<testcase classname=\"reproducible\" name=\"$1\"><failure>$(printf '%s' "$message" | xml_escape)</failure></testcase>"
  else
    echo "same: $1 ($2)"
    cases+="<testcase classname=\"reproducible\" name=\"$1\"/>"
  fi
}

version=$(sed -n 's/^project(torkvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(cd "$first/release" 2>/dev/null && ls torkvane_*.deb 2>/dev/null | head -n 1)
check "Debian package" "release/${deb:-torkvane.deb}"
check "Windows installer package" "release/torkvane-$version-windows-x64.msi"
check "Windows zip" "release/torkvane-$version-windows-x64.zip"
check "SHA256SUMS" "release/SHA256SUMS"
check "SBOM" "release/torkvane-$version.cdx.json"
check "Windows third-party notices" "build-release/windows/THIRD-PARTY-NOTICES.txt"
check "native notices as linked" "build-release/windows/third-party/native.json"
check "Debian copyright file" "build-release/linux/packaging/copyright"
check "Windows program" "build-release/windows/torkvane.exe"
check "Linux program" "build-release/linux/torkvane"
check "web document (ui/dist)" "ui/dist"
check "document table (Linux build)" "build-release/linux/generated/ui_documents.cpp"
check "document table (Windows build)" "build-release/windows/generated/ui_documents.cpp"

# What the release says about itself: the SBOM against the downloads, the package lists against
# Vite's own reading of the same build, the notices in the zip and the installer.
release_checks=("sbom is valid cyclonedx" "sbom is in sha256sums" "sbom names every file of every download"
  "package lists match vites own reading" "windows downloads carry the builds notices")
if [ $status = 0 ]; then
  /usr/bin/python3 tests/release/check_release.py "$first" "$work/release-cases.xml"
  cases+=$(cat "$work/release-cases.xml" 2>/dev/null)
  count=$((count + ${#release_checks[@]}))
  failures=$((failures + $(grep -o '<failure>' "$work/release-cases.xml" 2>/dev/null | wc -l)))
  [ -s "$work/release-cases.xml" ] || failures=$((failures + ${#release_checks[@]}))
else
  for name in "${release_checks[@]}"; do
    count=$((count + 1)) failures=$((failures + 1))
    cases+="<testcase classname=\"release\" name=\"$name\"><failure>not built</failure></testcase>"
  done
fi

mkdir -p "$(dirname "$report")"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="reproducible" tests="%d" failures="%d" skipped="0">%s</testsuite>\n' \
  "$count" "$failures" "$cases" >"$report"
[ $failures = 0 ]

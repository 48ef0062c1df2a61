#!/usr/bin/env bash
# Builds the release downloads into one folder, with their checksums:
#   torkvane_<version>_<arch>.deb, torkvane-<version>-windows-x64.msi, torkvane-<version>-windows-x64.zip,
#   torkvane-<version>.cdx.json (the software bill of materials: CycloneDX 1.6, every file of every
#   download with its SHA-256 and every third-party component with its licence)
#   and SHA256SUMS (the format that `sha256sum -c` reads).
# Every build of one commit gives the same bytes: the time in them is SOURCE_DATE_EPOCH (from the
# environment, else the last commit's time; cmake/source_date_epoch.cmake).
#
#   scripts/release.sh [--out <folder>] [--sign-pkcs12 <.p12/.pfx> --sign-password-file <file>
#                      [--timestamp-url <RFC 3161 server>]]
#   scripts/release.sh --verify <SHA256SUMS of a release>
#
# --verify builds the downloads again (from a checkout of the release's tag) into release-verify/ and
# checks them against the release's SHA256SUMS; downloads that lie beside that file and differ are
# shown with diffoscope where it is installed. For a signed release, whose signatures cannot be made
# again, the downloads must lie beside SHA256SUMS: the zip and the package are built again around the
# release's signed exe, and must be the same apart from the package's own signature.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() {
  echo "scripts/release.sh: $1" >&2
  echo "usage: scripts/release.sh [--out <folder>] [--sign-pkcs12 <file> --sign-password-file <file>" \
    "[--timestamp-url <url>]] | --verify <SHA256SUMS>" >&2
  exit 2
}
out=$root/release verify="" pkcs12="" password_file="" timestamp_url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || usage "--out needs a folder"; out=$(realpath -m "$2"); shift 2 ;;
    --verify) [ $# -ge 2 ] && [ -f "$2" ] || usage "--verify needs a SHA256SUMS file"; verify=$(realpath "$2"); shift 2 ;;
    --sign-pkcs12) [ $# -ge 2 ] || usage "--sign-pkcs12 needs a file"; pkcs12=$(realpath "$2"); shift 2 ;;
    --sign-password-file) [ $# -ge 2 ] || usage "--sign-password-file needs a file"; password_file=$(realpath "$2"); shift 2 ;;
    --timestamp-url) [ $# -ge 2 ] || usage "--timestamp-url needs an address"; timestamp_url=$2; shift 2 ;;
    *) usage "unknown argument $1" ;;
  esac
done
if [ -n "$pkcs12$password_file$timestamp_url" ]; then
  [ -z "$verify" ] || usage "--verify builds unsigned downloads"
  [ -n "$pkcs12" ] && [ -n "$password_file" ] || usage "signing needs --sign-pkcs12 and --sign-password-file"
fi
[ -z "$verify" ] || out=$root/release-verify

scripts/setup.sh
scripts/setup.sh --windows
# Set-up may have put a Node.js of the project's own there (the system's was missing or too old).
if [ -x .tools/node/bin/node ]; then export PATH="$root/.tools/node/bin:$PATH"; fi
SOURCE_DATE_EPOCH=$(cmake -DSOURCE="$root" -P cmake/source_date_epoch.cmake)
export SOURCE_DATE_EPOCH
echo "Building the release downloads of $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC') (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"

# The Linux program and its Debian package.
linux=build-release/linux
cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux" --parallel "$(nproc)"
rm -rf "$linux/package"
cpack -G DEB --config "$linux/CPackConfig.cmake" -B "$linux/package" >/dev/null

# The Windows program, with the web document just built; signed when given a certificate.
windows=build-release/windows
cmake -S . -B "$windows" --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTORKVANE_UI_DIST="$root/ui/dist" "-DTORKVANE_SIGN_PKCS12=$pkcs12" \
  "-DTORKVANE_SIGN_PASSWORD_FILE=$password_file" "-DTORKVANE_SIGN_TIMESTAMP_URL=$timestamp_url" >/dev/null
cmake --build "$windows" --parallel "$(nproc)"

rm -rf "$out"
mkdir -p "$out"
cp "$linux"/package/torkvane_*.deb "$windows"/torkvane-*-windows-x64.msi "$windows"/torkvane-*-windows-x64.zip "$out/"
version=$(sed -n 's/^project(torkvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
/usr/bin/python3 -B tools/third_party/sbom.py --release "$out" --web ui/dist/.vite/third-party.json \
  --native "$windows/third-party/native.json" --version "$version" --out "$out/torkvane-$version.cdx.json"
(cd "$out" && LC_ALL=C sha256sum -- $(LC_ALL=C ls) >SHA256SUMS)
echo "The release downloads, in $out:"
(cd "$out" && cat SHA256SUMS)

[ -n "$verify" ] || exit 0

echo "Checking them against $verify:"
if (cd "$out" && sha256sum -c --strict -- "$verify"); then
  echo "Every download that $verify names was built again, byte for byte."
  exit 0
fi
published=$(dirname "$verify")
names=$(awk '{print $2}' "$verify" | sed 's/^\*//')
show_differences() {
  for name in $names; do
    if [ -f "$published/$name" ] && ! cmp -s "$published/$name" "$out/$name"; then
      if command -v diffoscope >/dev/null; then diffoscope --text - "$published/$name" "$out/$name" | head -n 200 || true
      else cmp "$published/$name" "$out/$name" || true; fi
    fi
  done
}
msi=$(grep -E '\.msi$' <<<"$names" | head -n 1 || true)
zip=$(grep -E '\.zip$' <<<"$names" | head -n 1 || true)
signed_exe=$root/build-release/published-torkvane.exe
# A signed release: its signatures cannot be made again, but everything else can. The published
# downloads must lie beside SHA256SUMS and match it; the zip's signed exe must be this build's exe plus
# a signature (the build checks); the zip and the package are then built around that exe: the zip
# must come out the same, the package the same once its own signature is removed.
rm -f "$signed_exe" "$signed_exe.p7"
if [ -n "$msi" ] && [ -n "$zip" ] && [ -f "$published/$msi" ] && [ -f "$published/$zip" ] &&
  /usr/bin/python3 -c 'import sys, zipfile; open(sys.argv[2], "wb").write(zipfile.ZipFile(sys.argv[1]).read("torkvane.exe"))' \
    "$published/$zip" "$signed_exe" &&
  osslsigncode extract-signature -in "$signed_exe" -out "$signed_exe.p7" >/dev/null 2>&1; then
  echo "A signed release: building the zip and the package again around its signed torkvane.exe"
  (cd "$published" && sha256sum -c --strict --ignore-missing -- "$verify") ||
    { echo "FAILED: the downloads beside $verify do not match it" >&2; exit 1; }
  resigned=build-release/windows-signed
  cmake -S . -B "$resigned" --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DTORKVANE_UI_DIST="$root/ui/dist" -DTORKVANE_PRESIGNED_EXE="$signed_exe" >/dev/null
  if ! cmake --build "$resigned" --parallel "$(nproc)"; then
    echo "FAILED: no downloads built around the release's signed torkvane.exe (why: above)" >&2
    exit 1
  fi
  status=0
  for name in $names; do
    case "$name" in
      "$zip") cmp "$published/$zip" "$resigned/$zip" || status=1 ;;
      *.cdx.json) # the bill of the published (signed) downloads, written again
        /usr/bin/python3 -B tools/third_party/sbom.py --release "$published" --web ui/dist/.vite/third-party.json \
          --native "$windows/third-party/native.json" --version "$version" --out "$resigned/$name" &&
          cmp "$published/$name" "$resigned/$name" || status=1 ;;
      "$msi")
        osslsigncode remove-signature -in "$published/$msi" -out "$resigned/published-unsigned.msi" >/dev/null &&
          /usr/bin/python3 scripts/same-package.py "$resigned/published-unsigned.msi" "$resigned/$msi" || status=1 ;;
      *) (cd "$out" && grep -E "[ *]$name\$" "$verify" | sha256sum -c --strict) || status=1 ;;
    esac
  done
  if [ $status = 0 ]; then
    echo "Every download that $verify names was built again: the same bytes, apart from the signatures."
    exit 0
  fi
fi
show_differences
echo "FAILED: the downloads built again differ from $verify" >&2
exit 1

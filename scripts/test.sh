#!/usr/bin/env bash
# Sets everything up, builds Torkvane and runs every test layer:
#   0. formatting and clang-tidy over the C++ sources
#   1. C++ unit tests and the bounded fuzz run (CTest)
#   2. web document unit tests (Vitest)
#   3. the real program under Xvfb + openbox: window tests and end-to-end tests through WebDriver;
#      then the web document in Debian's Chromium (WebView2's engine) under Windows contrast themes
#   4. the Windows program, cross-built with mingw-w64: its program file, and under wine (Xvfb +
#      openbox) its start and its web-view host against a stand-in WebView2 runtime
#   5. the release downloads built twice (scripts/release.sh), byte-identical; their SBOM and notices
# Ends with one summary line over all layers.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup.sh --test || exit 1
# Set-up may have put a Node.js of the project's own there (the system's was missing or too old).
[ -x .tools/node/bin/node ] && export PATH="$root/.tools/node/bin:$PATH"

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null &&
  cmake --build build --parallel "$jobs" || exit 1
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORKVANE_AUTOMATION=ON -DTORKVANE_TESTS=ON >/dev/null &&
  cmake --build build-test --parallel "$jobs" || exit 1

results=$(mktemp -d)
status=0

echo "== C++ formatting and the icon file"
# Fails the run on any C or C++ source that clang-format (.clang-format) would change.
command -v clang-format >/dev/null || echo "clang-format not found (Debian package clang-format)" >&2
find src tools tests/cpp tests/win ui/e2e/fixtures bench -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
  -o -name '*.h' -o -name '*.hpp' \) -print0 | xargs -0 clang-format --dry-run -Werror ||
  { echo "FAILED: the files above need clang-format -i" >&2; status=1; }
icons/pack_ico.sh --check || status=1

echo "== C++ static checks (clang-tidy)"
# .clang-tidy over src/, tools/ and tests/cpp/ with the test build's compile commands (which also hold the tests
# and the fuzzers); the generated sources in the build folder are left out. Every finding is an error.
run_tidy=$(command -v run-clang-tidy)
if [ -z "$run_tidy" ]; then
  echo "run-clang-tidy not found (Debian package clang-tidy)" >&2
  status=1
else
  tidy_start=$SECONDS
  sources="^$(printf '%s' "$root" | sed 's/[][\\.*^$+?(){}|]/\\&/g')/(src|tools|tests/cpp)/"
  tidy=$(command -v clang-tidy)
  "$run_tidy" -clang-tidy-binary "$tidy" -p build-test -j "$jobs" -quiet "$sources" >"$results/clang-tidy.log" 2>&1
  tidy_status=$?
  # The per-file command lines and "N warnings generated" say nothing; keep the findings.
  grep -v -E '^([^ ]*clang-tidy(-[0-9]+)? |[0-9]+ warnings? generated\.|Suppressed [0-9]+ warnings|Use -header-filter)' \
    "$results/clang-tidy.log" | sed '/^$/d'
  if [ $tidy_status -ne 0 ]; then
    echo "FAILED: clang-tidy findings above" >&2
    status=1
  fi
  echo "clang-tidy took $((SECONDS - tidy_start)) s"
fi

echo "== C++ tests"
ctest --test-dir build-test --output-on-failure --output-junit "$results/ctest.xml" || status=1

echo "== Web document checks"
# Types (also checked by the build) and lint: hooks rules, no import cycles, the layers' one-way imports.
(cd ui && npx --no-install tsc -b && npx --no-install eslint --max-warnings 0 .) || status=1

echo "== Web document unit tests"
(cd ui && npx vitest run --reporter=default --reporter=json --outputFile="$results/unit.json") || status=1

echo "== Real program under Xvfb"
# Xvfb picks a free display number itself and writes it to the file.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$results/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$results/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$results/display")"
DISPLAY=$display openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 1
(cd ui && DISPLAY=$display \
  TORKVANE_BINARY="$root/build-test/torkvane" \
  TORKVANE_PLAIN_BINARY="$root/build/torkvane" \
  npx vitest run --config e2e/vitest.config.ts --reporter=default --reporter=json \
    --outputFile="$results/e2e.json") || status=1
kill "$openbox_pid" "$xvfb_pid" 2>/dev/null
wait "$openbox_pid" "$xvfb_pid" 2>/dev/null

echo "== Web document in Chromium: Windows contrast themes"
# Headless Chromium through chromedriver, forced colours emulated in the light and the dark scheme.
(cd ui && npx vitest run --config e2e/chromium.config.ts --reporter=default --reporter=json \
  --outputFile="$results/chromium.json") || status=1

echo "== Windows program: program file and wine"
# The same web document as the Linux program, so both serve the same documents.
cmake -S . -B build-win-test --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTORKVANE_TESTS=ON -DTORKVANE_UI_DIST="$root/ui/dist" >/dev/null &&
  cmake --build build-win-test --parallel "$jobs" &&
  ctest --test-dir build-win-test --output-on-failure --output-junit "$results/ctest-win.xml" || status=1

echo "== Release downloads, built twice"
# Two copies of the tree, at different paths and times, with another time zone, locale and umask.
release_start=$SECONDS
tests/release/check_reproducible.sh "$results/release.xml" || status=1
echo "The reproducibility check took $(((SECONDS - release_start + 30) / 60)) min"

# One closing line over every layer.
node -e '
  const fs = require("fs");
  const dir = process.argv[1];
  let passed = 0, failed = 0, skipped = 0;
  for (const name of ["unit.json", "e2e.json", "chromium.json"]) {
    const file = `${dir}/${name}`;
    if (!fs.existsSync(file)) { failed += 1; continue; }
    const r = JSON.parse(fs.readFileSync(file, "utf8"));
    passed += r.numPassedTests; failed += r.numFailedTests;
    skipped += r.numPendingTests + r.numTodoTests;
  }
  for (const name of ["ctest.xml", "ctest-win.xml", "release.xml"]) {
    const xml = `${dir}/${name}`;
    if (!fs.existsSync(xml)) { failed += 1; continue; }
    const s = fs.readFileSync(xml, "utf8");
    const tests = Number(/<testsuite[^>]*\btests="(\d+)"/.exec(s)?.[1] ?? 0);
    const fails = Number(/<testsuite[^>]*\bfailures="(\d+)"/.exec(s)?.[1] ?? 0);
    const skips = Number(/<testsuite[^>]*\bskipped="(\d+)"/.exec(s)?.[1] ?? 0);
    passed += tests - fails - skips; failed += fails; skipped += skips;
  }
  console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ""));
' "$results"
exit $status

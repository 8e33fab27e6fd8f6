#!/usr/bin/env bash
# The suite's preset, renderer and host tests on a machine where the Debian package is
# installed, as a user's machine may be:
#   tests/packaging/with-package-installed.sh BUILD_DIR VERSION UNIT_TESTS TOOL_TESTS HOST_TESTS
# makes ferrovex_VERSION_amd64.deb from the Release build folder with CPack, installs it
# with apt, runs the preset tests of the unit tests, and the tool and host tests with and
# without LV2_PATH naming the folders LV2 plug-ins are installed in, and removes the
# package again whatever happens. It needs root; without root, or where the package is
# installed already (which it leaves alone) or cannot be installed, it is skipped (77).
set -euo pipefail

# The preset bar's and the host's tests put editors in windows.
if [[ -z "${DISPLAY:-}" ]]; then
  exec "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$@"
fi

build_dir=$(cd "$1" && pwd)
version=$2
unit_tests=$3
tool_tests=$4
host_tests=$5
skipped=77

if ((EUID != 0)); then
  echo "skipped: installing the package needs root"
  exit $skipped
fi
if dpkg-query -W -f='${Status}' ferrovex 2>/dev/null | grep -q 'ok installed'; then
  echo "skipped: the package ferrovex is installed already, and this test leaves it alone"
  exit $skipped
fi

work=$(mktemp -d)
apt_get() { apt-get -o DPkg::Lock::Timeout=120 "$@"; }
remove_package() {
  if dpkg-query -W -f='${Status}' ferrovex 2>/dev/null | grep -q 'ok installed'; then
    apt_get remove -y ferrovex >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; echo "FAILED: the package could not be removed"; exit 1; }
    echo "the package is removed again"
  fi
  rm -rf "$work"
}

if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  rm -rf "$work"
  exit 1
fi

trap remove_package EXIT
trap 'exit 130' INT TERM HUP
if ! apt_get install -y --no-install-recommends "$work/out/ferrovex_${version}_amd64.deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "skipped: the package cannot be installed here"
  exit $skipped
fi
echo "the package is installed: $(dpkg-query -W -f='${Package} ${Version}' ferrovex)"

source "$(dirname "$0")/checks.sh"

# The plug-in finds the packaged factory presets: the one test that runs only here.
finds_packaged_presets() {
  local said
  said=$("$unit_tests" --gtest_filter='PresetLibraryTest.aProcessorFindsTheInstalledPackagesFactoryPresets') || { echo "$said"; return 1; }
  echo "$said"
  [[ "$said" != *SKIPPED* ]]
}
check "the plug-in finds the packaged factory presets" finds_packaged_presets
check "preset library and preset bar" "$unit_tests" --gtest_filter='PresetLibraryTest.*:FooterComponentTest.*'

installed_lv2_folders=$(find /usr/lib /usr/local/lib -maxdepth 2 -type d -name lv2 2>/dev/null | paste -sd: -)
for lv2_path in "" "$installed_lv2_folders"; do
  label=${lv2_path:+ with LV2_PATH=$lv2_path}
  check "renderer and install scripts${label}" env ${lv2_path:+LV2_PATH="$lv2_path"} "$tool_tests"
  check "plug-ins in a host${label}" env ${lv2_path:+LV2_PATH="$lv2_path"} "$host_tests"
done

echo "with the package installed: $passed passed, $failed failed"
((failed == 0))

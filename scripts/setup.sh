#!/usr/bin/env bash
# Installs every Debian package that building, installing and testing Ferrovex need,
# plus any package named on the command line. Idempotent: when everything is present it touches nothing; otherwise it runs
# apt-get update once and installs what is missing. Works as root without a terminal
# (uses sudo when run as a normal user).
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config ccache git clang lld libclang-rt-14-dev
  # the framework and what its Linux modules link; the build patches a copy of it
  patch
  juce-modules-source libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev
  libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev libgl-dev
  lv2-dev
  # the renderer reads and writes audio files with it
  libsndfile1-dev
  # embedded font
  fonts-roboto-unhinted
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils lilv-utils valgrind
  # lv2_validate (lv2-dev) reads the LV2 data through sord_validate
  sordi
  # the host test in the DAW Debian ships, headless (ardour7-lua)
  ardour
  # the Debian package: manual page, Depends, checks
  help2man dpkg-dev lintian
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

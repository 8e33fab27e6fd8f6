#!/usr/bin/env bash
# Installs the Debian packages of the stereo delays that the peer benchmark compares
# Ferrovex with (bench/peers). Not needed for building, installing or testing.
# Idempotent: installs only what is missing (uses sudo when run as a normal user).
set -euo pipefail

packages=(
  calf-plugins              # Calf Vintage Delay
  zam-plugins               # ZamDelay
  ardour                    # a-Delay, in Ardour's own LV2 folder
  mda-lv2                   # MDA Delay, MDA DubDelay
  guitarix-lv2              # Digital Delay ST, Tube Delay, Echo Stereo
  lsp-plugins-lv2           # Artistic Delay
  invada-studio-plugins-lv2 # Delay Munge
  swh-lv2                   # L/C/R Delay
  zynaddsubfx-lv2           # Echo
  lilv-utils                # lv2ls / lv2info, to see what is installed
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

echo "setup-bench: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

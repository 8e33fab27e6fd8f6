#!/usr/bin/env bash
# Installs the Debian packages of the stereo delays that the peer benchmark compares
# Ferrovex with (bench/peers). Not needed for building, installing or testing.
# Idempotent: installs only what is missing, through scripts/setup.sh.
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

"$(dirname "$0")/setup.sh" "${packages[@]}"

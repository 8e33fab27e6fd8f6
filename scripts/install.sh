#!/usr/bin/env bash
# Builds Ferrovex and installs it for the current user where Linux hosts look for
# plug-ins and presets (scripts/install-built.sh lists the places), then renders a demo.
# scripts/uninstall.sh removes what it installed again. Where the Debian package has
# installed Ferrovex already, it installs nothing, unless given --alongside-package.
#   scripts/install.sh [--alongside-package]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"

# One Ferrovex per host: refused before anything is built (install-built.sh checks again
# and says what it does beside the package when asked to).
source "$root/scripts/installed-package.sh"
for argument in "$@"; do
  if [[ "$argument" != --alongside-package ]]; then
    echo "usage: $0 [--alongside-package]" >&2
    exit 2
  fi
done
if (($# == 0)); then
  check_one_ferrovex_per_host "$0" no
fi

"$root/scripts/configure.sh" "$build_dir"
cmake --build "$build_dir" --parallel "$(nproc)" \
  --target Ferrovex_VST3 Ferrovex_LV2 Ferrovex_Standalone ferrovex-render FerrovexHostPresets

"$root/scripts/install-built.sh" "$@" "$build_dir"

# A first listen without a DAW: the built-in demo signal rendered offline through the
# VST3 just built, with a factory preset, and a picture of it.
demo_dir="$root/out"
demo_preset="$root/presets/Split Ping-Pong.fvxp"
if [[ -f "$demo_preset" ]]; then
  demo_settings=(--preset "$demo_preset")
else
  demo_settings=(--set delay1_time=250 --set delay2_time=375 --set mix_mode=5
                 --set delay1_damp=7000 --set delay2_damp=7000)
fi
"$build_dir/tools/render/ferrovex-render" "${demo_settings[@]}" \
  --out "$demo_dir/demo.wav" --plot "$demo_dir/demo.png"

echo "Ferrovex is installed:"
echo "  VST3        $HOME/.vst3/Ferrovex.vst3"
echo "  LV2         $HOME/.lv2/Ferrovex.lv2"
echo "  Standalone  $HOME/.local/bin/Ferrovex"
echo "  Presets     $HOME/.config/Quillon/Presets/Ferrovex (the plug-in's preset bar)"
echo "              $HOME/.vst3/presets/Quillon/Ferrovex (VST3 hosts' preset menus)"
echo "              $HOME/.lv2/Ferrovex-presets.lv2 (LV2 hosts' preset menus)"
echo "  Uninstall   $root/scripts/uninstall.sh"
echo "The demo, rendered through it:"
echo "  listen      $demo_dir/demo.wav"
echo "  look        $demo_dir/demo.png"
echo "  your own    $build_dir/tools/render/ferrovex-render --in song.wav --out echo.wav (--help for more)"

#!/usr/bin/env bash
# Builds Ferrovex and installs it for the current user where Linux hosts look for
# plug-ins: the VST3 bundle into ~/.vst3, the LV2 bundle into ~/.lv2, the stand-alone
# program into ~/.local/bin, and the factory presets into the user's preset folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"

"$root/scripts/configure.sh" "$build_dir"
cmake --build "$build_dir" --parallel "$(nproc)" --target Ferrovex_VST3 Ferrovex_LV2 Ferrovex_Standalone ferrovex-render

artefacts="$build_dir/Ferrovex_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir"

rm -rf "$vst3_dir/Ferrovex.vst3" "$lv2_dir/Ferrovex.lv2"
cp -R "$artefacts/VST3/Ferrovex.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Ferrovex.lv2" "$lv2_dir/"
cp "$artefacts/Standalone/Ferrovex" "$bin_dir/Ferrovex"

presets_dir="$HOME/.config/Quillon/Presets/Ferrovex"
if [[ -x "$root/scripts/install-factory-presets.sh" ]]; then
  "$root/scripts/install-factory-presets.sh" "$presets_dir"
fi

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
echo "  VST3        $vst3_dir/Ferrovex.vst3"
echo "  LV2         $lv2_dir/Ferrovex.lv2"
echo "  Standalone  $bin_dir/Ferrovex"
echo "  Presets     $presets_dir"
echo "The demo, rendered through it:"
echo "  listen      $demo_dir/demo.wav"
echo "  look        $demo_dir/demo.png"
echo "  your own    $build_dir/tools/render/ferrovex-render --in song.wav --out echo.wav (--help for more)"

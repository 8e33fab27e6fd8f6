#!/usr/bin/env bash
# Builds Ferrovex and installs it for the current user where Linux hosts look for
# plug-ins: the VST3 bundle into ~/.vst3, the LV2 bundle into ~/.lv2, the stand-alone
# program into ~/.local/bin, and the factory presets into the user's preset folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"

"$root/scripts/configure.sh" "$build_dir"
cmake --build "$build_dir" --parallel "$(nproc)" --target Ferrovex_VST3 Ferrovex_LV2 Ferrovex_Standalone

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

echo "Ferrovex is installed:"
echo "  VST3        $vst3_dir/Ferrovex.vst3"
echo "  LV2         $lv2_dir/Ferrovex.lv2"
echo "  Standalone  $bin_dir/Ferrovex"
echo "  Presets     $presets_dir"

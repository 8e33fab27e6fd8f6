#!/usr/bin/env bash
# Builds the Debian package of Ferrovex, ferrovex_<version>_amd64.deb, from the Release
# build in build/ (building only what the package holds and is not built yet), and says
# where it is. Install it with:  sudo apt install ./build/ferrovex_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"

"$root/scripts/configure.sh" "$build_dir"
cmake --build "$build_dir" --parallel "$(nproc)" --target Ferrovex_VST3 Ferrovex_LV2 Ferrovex_Standalone \
  ferrovex-render FerrovexHostPresets FerrovexPackageDocuments
# CPack names the package it made on a line of its own: "CPack: - package: PATH generated."
package=$(cd "$build_dir" && cpack -G DEB | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
echo "The package: $package"
echo "Install it:  sudo apt install $package"

#!/usr/bin/env bash
# Installs the Ferrovex built in a build folder (default: build/) for the current user,
# where Linux hosts look for plug-ins and presets:
#   ~/.vst3/Ferrovex.vst3, ~/.lv2/Ferrovex.lv2    the plug-ins
#   ~/.local/bin/Ferrovex                         the stand-alone program
#   ~/.config/Quillon/Presets/Ferrovex            the factory presets, for the plug-in's preset bar
#   ~/.vst3/presets/Quillon/Ferrovex              ... as .vstpreset files, for VST3 hosts' menus
#   ~/.lv2/Ferrovex-presets.lv2                   ... as an LV2 presets bundle, for LV2 hosts' menus
# A preset file already there under the same name is the user's and is never replaced,
# so installing again loses nothing. What it installs is recorded, with a checksum of
# each file, in ~/.local/share/Quillon/Ferrovex/installed-files, for scripts/uninstall.sh.
# Where the Debian package has installed Ferrovex already, it installs nothing, unless
# given --alongside-package.
#   scripts/install-built.sh [--alongside-package] [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# One Ferrovex per host.
source "$root/scripts/installed-package.sh"
alongside_package=no
arguments=()
for argument in "$@"; do
  if [[ "$argument" == --alongside-package ]]; then alongside_package=yes; else arguments+=("$argument"); fi
done
check_one_ferrovex_per_host "$0" "$alongside_package"

build_dir=${arguments[0]:-"$root/build"}
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)
artefacts="$build_dir/Ferrovex_artefacts/${build_type:-Release}"
host_presets="$build_dir/host-presets"

vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
presets_dir="$HOME/.config/Quillon/Presets/Ferrovex"
vst3_presets_dir="$vst3_dir/presets/Quillon/Ferrovex"
record_dir="$HOME/.local/share/Quillon/Ferrovex"
record="$record_dir/installed-files"

for built in "$artefacts/VST3/Ferrovex.vst3" "$artefacts/LV2/Ferrovex.lv2" "$artefacts/Standalone/Ferrovex" \
             "$host_presets/vst3" "$host_presets/lv2/Ferrovex-presets.lv2"; do
  if [[ ! -e "$built" ]]; then
    echo "$0: $built is missing: build Ferrovex first (scripts/install.sh does both)" >&2
    exit 1
  fi
done

# The record, one line per installed thing: "bundle<TAB>path" or "file<TAB>sha256<TAB>path".
# Entries of earlier installs are kept while their files are there.
declare -A entries
if [[ -f "$record" ]]; then
  while IFS=$'\t' read -r kind first second; do
    path=$([[ "$kind" == file ]] && echo "$second" || echo "$first")
    [[ -e "$path" ]] && entries[$path]="$kind"$'\t'"$first"${second:+$'\t'"$second"}
  done <"$record"
fi

record_file() { entries[$1]="file"$'\t'"$(sha256sum <"$1" | cut -d' ' -f1)"$'\t'"$1"; }

install_bundle() {
  local bundle=$1 folder=$2
  mkdir -p "$folder"
  rm -rf -- "${folder:?}/$(basename -- "$bundle")"
  cp -R -- "$bundle" "$folder/"
  entries[$folder/$(basename -- "$bundle")]="bundle"$'\t'"$folder/$(basename -- "$bundle")"
}

# Copies each file of the pattern that the target folder lacks; -L as well, since a
# dangling link is still something the user put there.
install_new_files() {
  local source=$1 pattern=$2 target=$3 what=$4 copied=0 kept=0
  mkdir -p -- "$target"
  for file in "$source"/$pattern; do
    [[ -f "$file" ]] || continue
    local destination
    destination="$target/$(basename -- "$file")"
    if [[ -e "$destination" || -L "$destination" ]]; then
      kept=$((kept + 1))
      continue
    fi
    cp -- "$file" "$destination"
    record_file "$destination"
    copied=$((copied + 1))
  done
  echo "$what: $copied copied, $kept already present, in $target"
}

install_bundle "$artefacts/VST3/Ferrovex.vst3" "$vst3_dir"
install_bundle "$artefacts/LV2/Ferrovex.lv2" "$lv2_dir"
install_bundle "$host_presets/lv2/Ferrovex-presets.lv2" "$lv2_dir"
mkdir -p "$bin_dir"
cp -- "$artefacts/Standalone/Ferrovex" "$bin_dir/Ferrovex"
record_file "$bin_dir/Ferrovex"
install_new_files "$root/presets" "*.fvxp" "$presets_dir" "factory presets"
install_new_files "$host_presets/vst3" "*.vstpreset" "$vst3_presets_dir" "VST3 presets"

mkdir -p "$record_dir"
printf '%s\n' "${entries[@]}" | sort >"$record.partial"
mv -- "$record.partial" "$record"

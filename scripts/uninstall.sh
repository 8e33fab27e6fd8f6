#!/usr/bin/env bash
# Removes what scripts/install.sh installed for the current user, as its record lists
# it: the plug-in bundles, the presets bundle, the stand-alone program, and each preset
# file it copied, unless the file was changed since, which makes it the user's. The
# user's own presets and the preferences stay where they are; it says what it kept.
# Only the places install.sh writes to are touched, whatever the record says. A Ferrovex
# installed for every user by the Debian package stays, and it says so.
set -euo pipefail

source "$(dirname "$0")/installed-package.sh"
if [[ -n "$(system_ferrovex_bundles)" ]]; then
  echo "uninstall: $(describe_system_ferrovex); it stays (sudo apt remove ferrovex removes it)"
fi

presets_dir="$HOME/.config/Quillon/Presets/Ferrovex"
vst3_presets_dir="$HOME/.vst3/presets/Quillon/Ferrovex"
preferences="$HOME/.config/Quillon/Ferrovex.prefs"
record_dir="$HOME/.local/share/Quillon/Ferrovex"
record="$record_dir/installed-files"
bundles=("$HOME/.vst3/Ferrovex.vst3" "$HOME/.lv2/Ferrovex.lv2" "$HOME/.lv2/Ferrovex-presets.lv2")

if [[ ! -f "$record" ]]; then
  echo "uninstall: nothing to remove: $record, the record scripts/install.sh keeps, is missing"
  exit 0
fi

is_installable_file() {
  local path=$1
  [[ "$path" == "$HOME/.local/bin/Ferrovex" ]] && return 0
  [[ "$(dirname -- "$path")" == "$presets_dir" && "$path" == *.fvxp ]] && return 0
  [[ "$(dirname -- "$path")" == "$vst3_presets_dir" && "$path" == *.vstpreset ]]
}

removed=0
changed=()
while IFS=$'\t' read -r kind first second; do
  case "$kind" in
    bundle)
      for bundle in "${bundles[@]}"; do
        if [[ "$first" == "$bundle" && -d "$bundle" && ! -L "$bundle" ]]; then
          rm -rf -- "$bundle"
          removed=$((removed + 1))
        fi
      done
      ;;
    file)
      if is_installable_file "$second" && [[ -f "$second" && ! -L "$second" ]]; then
        if [[ "$(sha256sum <"$second" | cut -d' ' -f1)" == "$first" ]]; then
          rm -f -- "$second"
          removed=$((removed + 1))
        else
          changed+=("$second")
        fi
      fi
      ;;
  esac
done <"$record"

rm -f -- "$record"
for folder in "$record_dir" "$(dirname -- "$record_dir")" "$vst3_presets_dir" "$(dirname -- "$vst3_presets_dir")"; do
  rmdir -- "$folder" 2>/dev/null || true
done

echo "Ferrovex is uninstalled: $removed installed files and bundles removed."

count_files() { find "$1" -maxdepth 1 -type f -name "$2" 2>/dev/null | wc -l; }
kept_something=false
for path in "${changed[@]}"; do
  echo "  kept $path: changed since it was installed"
  kept_something=true
done
if (($(count_files "$presets_dir" '*.fvxp') > 0)); then
  echo "  kept your presets: $(count_files "$presets_dir" '*.fvxp') in $presets_dir"
  kept_something=true
fi
if (($(count_files "$vst3_presets_dir" '*.vstpreset') > 0)); then
  echo "  kept your VST3 presets: $(count_files "$vst3_presets_dir" '*.vstpreset') in $vst3_presets_dir"
  kept_something=true
fi
if [[ -f "$preferences" ]]; then
  echo "  kept your preferences: $preferences"
  kept_something=true
fi
if ! $kept_something; then
  echo "  nothing of yours was there to keep"
fi

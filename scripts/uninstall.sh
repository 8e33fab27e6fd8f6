#!/usr/bin/env bash
# Removes what scripts/install.sh installed for the current user, as its record lists
# it: the plug-in bundles, the presets bundle, the stand-alone program, each preset file
# it copied, and what an install cut short left in its working folders. A file is
# removed only while it is a regular file holding what was installed, so a file changed
# since, and a link or anything else put in its place, are the user's and stay. The
# user's own presets and the preferences stay where they are; it says what it kept.
# Only the places install.sh writes to are touched, whatever the record says. A Ferrovex
# installed for every user by the Debian package stays, and it says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=scripts/install-places.sh
source "$root/scripts/install-places.sh"
source "$root/scripts/installed-package.sh"
if [[ -n "$(system_ferrovex_bundles)" ]]; then
  echo "uninstall: $(describe_system_ferrovex); it stays (sudo apt remove ferrovex removes it)"
fi

preferences="$HOME/.config/Quillon/Ferrovex.prefs"

if [[ -L "$record" || ( -e "$record" && ! -f "$record" ) ]]; then
  echo "uninstall: nothing removed: $record is not the record scripts/install.sh keeps (it is a link or not a file)" >&2
  exit 1
fi
if [[ ! -f "$record" ]]; then
  echo "uninstall: nothing to remove: $record, the record scripts/install.sh keeps, is missing"
  exit 0
fi

read_record

for staging in "${!recorded_staging[@]}"; do
  remove_staging "$staging"
done

removed=0
changed=()
not_installed=()
while IFS= read -r path; do
  [[ -n "$path" ]] || continue
  if [[ -L "$path" ]]; then
    not_installed+=("$path: a symbolic link")
  elif [[ -n "${recorded_bundles[$path]-}" && -d "$path" ]]; then
    rm -rf -- "$path"
    removed=$((removed + 1))
  elif [[ -n "${recorded_sums[$path]-}" && -f "$path" ]]; then
    if holds_installed_file "$path"; then
      rm -f -- "$path"
      removed=$((removed + 1))
    else
      changed+=("$path")
    fi
  elif [[ -e "$path" ]]; then
    not_installed+=("$path: not what was installed there")
  fi
done < <(printf '%s\n' "${!recorded_bundles[@]}" "${!recorded_sums[@]}" | sort -u)

rm -f -- "$record"
# A rewrite of the record that was cut short.
find "$record_dir" -maxdepth 1 -type f -name '.installed-files.*' -delete 2>/dev/null || true
for folder in "$record_dir" "$(dirname -- "$record_dir")" "$vst3_presets_dir" "$(dirname -- "$vst3_presets_dir")"; do
  rmdir -- "$folder" 2>/dev/null || true
done

echo "Ferrovex is uninstalled: $removed installed files and bundles removed."

# Counted through a folder that is a link, which is where such presets are.
count_presets() {
  find -H "$1" -maxdepth 1 -name "$2" \( -type f -o -type l \) 2>/dev/null | wc -l
}
kept_something=false
for path in "${changed[@]}"; do
  echo "  kept $path: changed since it was installed"
  kept_something=true
done
for what in "${not_installed[@]}"; do
  echo "  kept $what, not put there by the install"
  kept_something=true
done
if (($(count_presets "$presets_dir" '*.fvxp') > 0)); then
  echo "  kept your presets: $(count_presets "$presets_dir" '*.fvxp') in $presets_dir"
  kept_something=true
fi
if (($(count_presets "$vst3_presets_dir" '*.vstpreset') > 0)); then
  echo "  kept your VST3 presets: $(count_presets "$vst3_presets_dir" '*.vstpreset') in $vst3_presets_dir"
  kept_something=true
fi
if [[ -f "$preferences" ]]; then
  echo "  kept your preferences: $preferences"
  kept_something=true
fi
if ! $kept_something; then
  echo "  nothing of yours was there to keep"
fi

#!/usr/bin/env bash
# Copies the factory presets into a preset folder, by default the one the plug-in
# reads for this user (~/.config/Quillon/Presets/Ferrovex), e.g.
#   scripts/install-factory-presets.sh "$HOME/.config/Quillon/Presets/Ferrovex"
# A file of the same name already in the folder is the user's: it is never replaced,
# so running this again, or after the user edited a factory preset, loses nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-"$HOME/.config/Quillon/Presets/Ferrovex"}

mkdir -p -- "$target"

copied=0
kept=0
for preset in "$root"/presets/*.fvxp; do
  [[ -f "$preset" ]] || continue
  destination="$target/$(basename -- "$preset")"

  # -L as well: a dangling link is still something the user put there.
  if [[ -e "$destination" || -L "$destination" ]]; then
    kept=$((kept + 1))
    continue
  fi

  cp -- "$preset" "$destination"
  copied=$((copied + 1))
done

echo "factory presets: $copied copied, $kept already present, in $target"

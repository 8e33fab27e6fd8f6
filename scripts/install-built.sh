#!/usr/bin/env bash
# Installs the Ferrovex built in a build folder (default: build/) for the current user,
# where Linux hosts look for plug-ins and presets:
#   ~/.vst3/Ferrovex.vst3, ~/.lv2/Ferrovex.lv2    the plug-ins
#   ~/.local/bin/Ferrovex                         the stand-alone program
#   ~/.config/Quillon/Presets/Ferrovex            the factory presets, for the plug-in's preset bar
#   ~/.vst3/presets/Quillon/Ferrovex              ... as .vstpreset files, for VST3 hosts' menus
#   ~/.lv2/Ferrovex-presets.lv2                   ... as an LV2 presets bundle, for LV2 hosts' menus
# A preset file already there under the same name is the user's and is never replaced,
# so installing again loses nothing. A symbolic link, or anything but a folder, where a
# bundle goes, and a link or anything but a file where the program goes, are the user's
# too: the install then stops before it changes anything, and says so. Everything is
# copied into a new folder of the install's own beside its place and moved into place
# from there, so nothing is written through a link. What it installs is recorded, with a
# checksum of each file, in ~/.local/share/Quillon/Ferrovex/installed-files before it
# lands, for scripts/uninstall.sh, which then removes all of it even after an install
# that was cut short. Where the Debian package has installed Ferrovex already, it
# installs nothing, unless given --alongside-package.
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

# shellcheck source=scripts/install-places.sh
source "$root/scripts/install-places.sh"

for built in "$artefacts/VST3/Ferrovex.vst3" "$artefacts/LV2/Ferrovex.lv2" "$artefacts/Standalone/Ferrovex" \
             "$host_presets/vst3" "$host_presets/lv2/Ferrovex-presets.lv2"; do
  if [[ ! -e "$built" ]]; then
    echo "$0: $built is missing: build Ferrovex first (scripts/install.sh does both)" >&2
    exit 1
  fi
done

# What stands where the install would replace something: it is not the install's.
in_the_way=()
for bundle in "${bundles[@]}"; do
  if [[ -L "$bundle" ]]; then
    in_the_way+=("$bundle is a symbolic link (to $(readlink -- "$bundle"))")
  elif [[ -e "$bundle" && ! -d "$bundle" ]]; then
    in_the_way+=("$bundle is not a folder")
  fi
done
for file in "$program" "$record"; do
  if [[ -L "$file" ]]; then
    in_the_way+=("$file is a symbolic link (to $(readlink -- "$file"))")
  elif [[ -e "$file" && ! -f "$file" ]]; then
    in_the_way+=("$file is not a regular file")
  fi
done
if ((${#in_the_way[@]} > 0)); then
  for problem in "${in_the_way[@]}"; do
    echo "$0: $problem: it is left as it is; move it away to install here" >&2
  done
  echo "$0: nothing was installed" >&2
  exit 1
fi

# The working folder (or record being rewritten) in use, removed if the install stops.
pending=""
finish() {
  local status=$?
  [[ -n "$pending" ]] && rm -rf -- "$pending"
  if ((status != 0)); then
    echo "$0: the install stopped before the end; what it put in place is recorded in $record," \
         "and scripts/uninstall.sh removes it" >&2
  fi
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 141' PIPE
trap 'exit 143' TERM

add_to_record() {
  local IFS=$'\t'
  printf '%s\n' "$*" >>"$record"
}

# Rewrites the record with what is still there of earlier installs, and removes what an
# install cut short left in its working folders.
tidy_record() {
  read_record
  local staging path sum
  for staging in "${!recorded_staging[@]}"; do
    remove_staging "$staging"
  done

  mkdir -p -- "$record_dir"
  pending=$(mktemp -p "$record_dir" .installed-files.XXXXXXXX)
  {
    for path in "${!recorded_bundles[@]}"; do
      if [[ -d "$path" && ! -L "$path" ]]; then
        printf 'bundle\t%s\n' "$path"
      fi
    done
    for path in "${!recorded_sums[@]}"; do
      if [[ ! -f "$path" || -L "$path" ]]; then
        continue
      elif holds_installed_file "$path"; then
        sum=$(checksum "$path")
      else
        # Changed since: kept for uninstall to report, under one of its old checksums.
        read -r sum _ <<<"${recorded_sums[$path]}"
      fi
      printf 'file\t%s\t%s\n' "$sum" "$path"
    done
  } | sort >"$pending"
  mv -fT -- "$pending" "$record"
  pending=""
}

# A new working folder beside the place, recorded before it is made; a name that is
# taken is never used.
start_staging() {
  local folder=$1 candidate
  mkdir -p -- "$folder"
  for _ in 1 2 3; do
    candidate="$folder/$staging_prefix$(printf '%08x%08x' "$SRANDOM" "$SRANDOM")"
    add_to_record staging "$candidate"
    if mkdir -m 700 -- "$candidate"; then
      pending=$candidate
      return 0
    fi
  done
  return 1
}

end_staging() {
  rm -rf -- "$pending"
  pending=""
}

# The bundle is copied whole into a working folder, then swapped in: an earlier bundle
# is moved aside into that folder first, and removed with it.
install_bundle() {
  local source=$1 target=$2
  start_staging "$(dirname -- "$target")"
  cp -R -- "$source" "$pending/new"
  add_to_record bundle "$target"
  if [[ -d "$target" && ! -L "$target" ]]; then
    mv -T -- "$target" "$pending/old"
  fi
  mv -T -- "$pending/new" "$target"
  end_staging
}

install_program() {
  local source=$1 sum
  start_staging "$bin_dir"
  cp -- "$source" "$pending/Ferrovex"
  sum=$(checksum "$pending/Ferrovex")
  add_to_record file "$sum" "$program"
  mv -fT -- "$pending/Ferrovex" "$program"
  end_staging
}

# Copies each file of the pattern that the target folder lacks. Anything already there
# under that name, a dangling link too, is left: the install's own earlier copy, or
# the user's. A file is put in place by a new hard link, which is made only where no
# name is, so a file that appears meanwhile is not replaced either.
install_new_files() {
  local source=$1 pattern=$2 target=$3 what=$4 copied=0 installed=0 kept=0 file name sum
  start_staging "$target"
  for file in "$source"/$pattern; do
    [[ -f "$file" ]] || continue
    name=$(basename -- "$file")
    if [[ -e "$target/$name" || -L "$target/$name" ]]; then
      if holds_installed_file "$target/$name"; then
        installed=$((installed + 1))
      else
        kept=$((kept + 1))
      fi
      continue
    fi
    cp -- "$file" "$pending/$name"
    sum=$(checksum "$pending/$name")
    add_to_record file "$sum" "$target/$name"
    if ln -T -- "$pending/$name" "$target/$name"; then
      copied=$((copied + 1))
    elif [[ -e "$target/$name" || -L "$target/$name" ]]; then
      kept=$((kept + 1))
    else
      return 1
    fi
    rm -f -- "$pending/$name"
  done
  end_staging
  echo "$what: $copied copied, $installed already installed, $kept of yours kept, in $target"
}

tidy_record
install_bundle "$artefacts/VST3/Ferrovex.vst3" "$vst3_dir/Ferrovex.vst3"
install_bundle "$artefacts/LV2/Ferrovex.lv2" "$lv2_dir/Ferrovex.lv2"
install_bundle "$host_presets/lv2/Ferrovex-presets.lv2" "$lv2_dir/Ferrovex-presets.lv2"
install_program "$artefacts/Standalone/Ferrovex"
install_new_files "$root/presets" "*.fvxp" "$presets_dir" "factory presets"
install_new_files "$host_presets/vst3" "*.vstpreset" "$vst3_presets_dir" "VST3 presets"

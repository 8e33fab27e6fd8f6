# shellcheck shell=bash disable=SC2034 # its names are read by the scripts that source it
# The places a per-user install of Ferrovex writes to, and the record of what it wrote
# there. Sourced by scripts/install-built.sh and scripts/uninstall.sh, so that both
# agree on what an install may have put where.

vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
program="$bin_dir/Ferrovex"
presets_dir="$HOME/.config/Quillon/Presets/Ferrovex"
vst3_presets_dir="$vst3_dir/presets/Quillon/Ferrovex"
bundles=("$vst3_dir/Ferrovex.vst3" "$lv2_dir/Ferrovex.lv2" "$lv2_dir/Ferrovex-presets.lv2")
record_dir="$HOME/.local/share/Quillon/Ferrovex"
record="$record_dir/installed-files"

# Everything is first put together in a folder of this name beside its place, then moved
# into place, so that nothing is ever written through a name that is already there.
staging_prefix=".ferrovex-install."

# The record holds one line per thing, appended before the thing lands, so that an
# install cut short at any point has recorded all it put in place:
#   bundle<TAB>path            a plug-in or presets bundle
#   file<TAB>sha256<TAB>path   a file, with the checksum of the content put there
#   staging<TAB>path           a folder the install works in
# A file may be listed with several checksums (an install that stopped before the new
# content landed); it is the install's own while it holds any of them. Lines for any
# other place are never acted on.
declare -A recorded_sums=() recorded_bundles=() recorded_staging=()

is_install_bundle() {
  local bundle
  for bundle in "${bundles[@]}"; do
    [[ "$1" == "$bundle" ]] && return 0
  done
  return 1
}

is_install_file() {
  local folder
  folder=$(dirname -- "$1")
  [[ "$1" == "$program" ]] && return 0
  [[ "$folder" == "$presets_dir" && "$1" == *.fvxp ]] && return 0
  [[ "$folder" == "$vst3_presets_dir" && "$1" == *.vstpreset ]]
}

is_install_staging() {
  local folder place
  folder=$(dirname -- "$1")
  [[ "$(basename -- "$1")" == "$staging_prefix"* ]] || return 1
  for place in "$vst3_dir" "$lv2_dir" "$bin_dir" "$presets_dir" "$vst3_presets_dir"; do
    [[ "$folder" == "$place" ]] && return 0
  done
  return 1
}

read_record() {
  [[ -f "$record" && ! -L "$record" ]] || return 0
  local kind first second
  while IFS=$'\t' read -r kind first second; do
    case "$kind" in
      bundle) is_install_bundle "$first" && recorded_bundles[$first]=1 ;;
      file) is_install_file "$second" && recorded_sums[$second]+=" $first " ;;
      staging) is_install_staging "$first" && recorded_staging[$first]=1 ;;
    esac
  done <"$record"
  return 0
}

checksum() { sha256sum <"$1" | cut -d' ' -f1; }

# Whether the path holds a file this install put there: a regular file, not a link,
# with a recorded checksum.
holds_installed_file() {
  [[ -f "$1" && ! -L "$1" ]] || return 1
  [[ "${recorded_sums[$1]-}" == *" $(checksum "$1") "* ]]
}

# Removes a working folder an install left behind; never through a link.
remove_staging() {
  if [[ -e "$1" && ! -L "$1" ]]; then
    rm -rf -- "$1"
  fi
}

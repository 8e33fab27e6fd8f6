#!/usr/bin/env bash
# The Debian package as a user gets it, made from a Release build folder:
#   tests/packaging/check-package.sh BUILD_DIR VERSION
# builds ferrovex_VERSION_amd64.deb with CPack into a temporary folder, checks that it
# holds exactly the expected files and that its Depends (computed by dpkg-shlibdeps) can
# be met here, runs lintian on it (an error fails, warnings are listed), unpacks it into
# a temporary root with dpkg -x and runs the packaged renderer from there, through the
# packaged plug-in with a packaged preset. Nothing is installed on this machine.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
version=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/tests/packaging/checks.sh"

if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "package: 0 passed, 1 failed"
  exit 1
fi
deb="$work/out/ferrovex_${version}_amd64.deb"

# Every file the package must hold, and nothing else: the bundles as the build made them.
expected_files() {
  local artefacts="$build_dir/Ferrovex_artefacts/Release"
  (cd "$artefacts/VST3" && find Ferrovex.vst3 -type f | sed 's|^|./usr/lib/vst3/|')
  (cd "$artefacts/LV2" && find Ferrovex.lv2 -type f | sed 's|^|./usr/lib/lv2/|')
  (cd "$build_dir/host-presets/lv2" && find Ferrovex-presets.lv2 -type f | sed 's|^|./usr/lib/lv2/|')
  for preset in "$root"/presets/*.fvxp; do
    name=$(basename "$preset" .fvxp)
    echo "./usr/share/ferrovex/presets/$name.fvxp"
    echo "./usr/share/vst3/presets/Quillon/Ferrovex/$name.vstpreset"
  done
  printf '%s\n' ./usr/bin/Ferrovex ./usr/bin/ferrovex-render \
    ./usr/share/applications/ferrovex.desktop ./usr/share/icons/hicolor/scalable/apps/ferrovex.svg \
    ./usr/share/man/man1/Ferrovex.1.gz ./usr/share/man/man1/ferrovex-render.1.gz \
    ./usr/share/doc/ferrovex/copyright ./usr/share/doc/ferrovex/changelog.gz
}
packaged_files() { dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$'; }
same_file_lists() { diff <(expected_files | sort) <(packaged_files | sort); }
check "the package holds exactly the expected files" same_file_lists

owned_by_root() { ! dpkg-deb -c "$deb" | grep -v ' root/root '; }
check "every file belongs to root" owned_by_root

depends_on_shared_libraries() {
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  [[ "$depends" == *libc6* && "$depends" == *libstdc++6* ]]
}
check "Depends is computed from the shared libraries" depends_on_shared_libraries
check "Depends can be met on this system" apt-get --simulate --no-install-recommends install "$deb"

run_lintian() {
  lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian.log"
}
check "lintian reports no error" run_lintian
echo "lintian's warnings and notes:"
if [[ -s "$work/lintian.log" ]]; then sed 's/^/    /' "$work/lintian.log"; else echo "    none"; fi

dpkg -x "$deb" "$work/root"
help_from_package() { "$work/root/usr/bin/ferrovex-render" --help | grep -q '^Usage: ferrovex-render'; }
check "the packaged ferrovex-render runs from a temporary root" help_from_package

render_through_package() {
  mkdir -p "$work/home"
  HOME="$work/home" "$work/root/usr/bin/ferrovex-render" \
    --preset "$work/root/usr/share/ferrovex/presets/Slapback.fvxp" --tail 0.5 --out "$work/render.wav"
  [[ -s "$work/render.wav" ]]
}
check "it renders through the packaged plug-in with a packaged preset" render_through_package

# A packaged program must not know where it was built: it finds its plug-ins at run time.
names_no_build_folder() {
  local program
  for program in "$work/root/usr/bin/ferrovex-render" "$work/root/usr/bin/Ferrovex"; do
    if strings "$program" | grep -F -e "$build_dir" -e "$root" -e Ferrovex_artefacts; then
      echo "$program names its build"
      return 1
    fi
  done
}
check "the packaged programs name no build folder" names_no_build_folder

# Without a plug-in beside it, the renderer takes the user's, and else says where it looked.
render_through_users_plugin() {
  mkdir -p "$work/home/.vst3" &&
    mv "$work/root/usr/lib/vst3/Ferrovex.vst3" "$work/home/.vst3/" &&
    HOME="$work/home" "$work/root/usr/bin/ferrovex-render" --tail 0 --out "$work/users.wav" &&
    [[ -s "$work/users.wav" ]] &&
    rm -rf "$work/home/.vst3" || return 1
  if HOME="$work/home" "$work/root/usr/bin/ferrovex-render" --tail 0 --out "$work/none.wav" 2>"$work/none.log"; then
    return 1
  fi
  grep -F "there is no VST3 bundle at $work/root/usr/lib/vst3/Ferrovex.vst3" "$work/none.log"
}
check "without a plug-in beside it, it uses the user's" render_through_users_plugin

echo "package: $passed passed, $failed failed"
((failed == 0))

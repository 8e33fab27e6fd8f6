# Sourced by install.sh, install-built.sh and uninstall.sh: the Ferrovex installed for
# every user, by the Debian package (or another install below /usr), whose bundles hosts
# find in /usr/lib/vst3 and /usr/lib/lv2 beside a per-user install. With both, a host
# lists Ferrovex twice, and LV2 hosts use the per-user copy without a word, so the
# install scripts say what they see and install a second copy only when asked.
# FERROVEX_SYSTEM_PREFIX names another prefix than /usr (the tests give their own).

system_prefix=${FERROVEX_SYSTEM_PREFIX:-/usr}

# The system-wide Ferrovex bundles, one per line; nothing when there are none.
system_ferrovex_bundles() {
  local bundle
  for bundle in "$system_prefix/lib/vst3/Ferrovex.vst3" "$system_prefix/lib/lv2/Ferrovex.lv2"; do
    if [[ -e "$bundle" ]]; then echo "$bundle"; fi
  done
}

# What is installed system-wide, in words: the package that owns it, where dpkg knows.
describe_system_ferrovex() {
  local bundles first package version
  bundles=$(system_ferrovex_bundles | paste -sd '|' - | sed 's/|/, /g')
  first=$(system_ferrovex_bundles | head -n 1)
  package=$(dpkg-query -S "$first" 2>/dev/null | cut -d: -f1 | head -n 1 || true)
  if [[ -n "$package" ]]; then
    version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)
    echo "the Debian package $package${version:+ $version} installs Ferrovex for every user ($bundles)"
  else
    echo "Ferrovex is installed for every user ($bundles)"
  fi
}

# Lets a per-user install go ahead: when Ferrovex is installed system-wide, only if asked
# with --alongside-package (the second argument is "yes" then), and says so either way.
check_one_ferrovex_per_host() {
  local script=$1 alongside=$2
  if [[ -z "$(system_ferrovex_bundles)" ]]; then
    return 0
  fi
  if [[ "$alongside" == yes ]]; then
    echo "$script: $(describe_system_ferrovex); this build is installed for you beside it, as asked:"
    echo "  hosts list Ferrovex twice, and LV2 hosts use the copy in ~/.lv2"
    return 0
  fi
  {
    echo "$script: $(describe_system_ferrovex)."
    echo "  A second copy for you would make hosts list Ferrovex twice, and LV2 hosts would use"
    echo "  that one instead. Nothing was installed. Use the installed Ferrovex, remove the"
    echo "  package first (sudo apt remove ferrovex), or install this build beside it:"
    echo "  $script --alongside-package"
  } >&2
  exit 1
}

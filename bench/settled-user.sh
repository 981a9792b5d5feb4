# Sourced by the benchmarks: a temporary folder removed at exit ($work), the app's XDG
# folders inside it, and a settings file for a settled user (past the first-run onboarding).
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/Tindral"
printf '{"version":1,"values":{"firstLaunch":{"bool":false}}}\n' > "$XDG_CONFIG_HOME/Tindral/settings.json"

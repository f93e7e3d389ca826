# Sourced by the oracle checks. Where an oracle's tools are missing the check is skipped
# (exit 77) on a developer's machine; under CI (CI=true), which installs them, it fails, so
# that a check never passes there without having run.
tools_missing() {
  echo "$1" >&2
  if [ "${CI:-}" = true ]; then
    echo "CI=true: the oracle must run here, so this is a failure" >&2
    exit 1
  fi
  exit 77
}

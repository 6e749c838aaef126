# Sourced by the install checks: `needs PATH PACKAGE` skips the check
# (status 77, which CTest reports as skipped) when the program or file
# PATH is missing, naming the Debian package that brings it.
needs() {
  local what=$1 package=$2
  if [[ $what == /* ]] && [ -e "$what" ]; then
    return 0
  fi
  if [[ $what != /* ]] && command -v "$what" >/dev/null; then
    return 0
  fi
  echo "SKIP: $what is missing: Debian package $package (scripts/install-debian-packages.sh --tests installs it)"
  exit 77
}

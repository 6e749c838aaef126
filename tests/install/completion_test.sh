#!/usr/bin/env bash
# Bash completion, loaded as bash-completion loads it, offers the values of
# the options that take a fixed set and every option of --help.
#   completion_test.sh PARTICLES_BINARY COMPLETION_FILE
set -euo pipefail
binary=$1 script=$2
. "$(dirname "$0")/help_options.sh"
. "$(dirname "$0")/needs.sh"
needs /usr/share/bash-completion/bash_completion bash-completion
. /usr/share/bash-completion/bash_completion
. "$script"
failed=0

# complete LINE: what Tab offers at the end of LINE, sorted, one a line.
complete_line() {
  local line=$1
  COMP_LINE=$line COMP_POINT=${#line}
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local function
  function=$(complete -p particles | sed -E 's/.*-F ([^ ]+).*/\1/')
  "$function" particles "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local line=$1 want
  want=$(tr ' ' '\n' <<<"$2" | sort)
  local got
  got=$(complete_line "$line")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' offered [$(echo $got)], expected [$(echo $want)]"
    failed=1
  fi
}

expect "particles --display " "auto headless terminal window"
expect "particles --display t" "terminal"
expect "particles --terminal-mode " "auto blocks braille kitty sixel"
expect "particles --scale " "fit integer"
expect "particles --fps " ""
expect "particles --effects " "none sfua"
expect "particles --sc" "--scale --screensaver"

# Every long option of --help is offered.
offered=$(complete_line "particles --")
long_options=$(help_options "$binary" | grep -- '^--')
[ -n "$long_options" ] || { echo "FAIL: no option found in --help"; failed=1; }
for option in $long_options; do
  grep -qx -- "$option" <<<"$offered" || { echo "FAIL: $option not offered"; failed=1; }
done
[ $failed -eq 0 ] && echo "completion: all cases offered as expected"
exit $failed

# Sourced by the tests: help_options BINARY prints every option that the
# program's --help names (-h, --fps, ...), one a line.
help_options() {
  "$1" --help | grep -oE -- '(^|[ ,(])--?[a-zA-Z][a-zA-Z-]*' | sed 's/^[ ,(]*//' | sort -u
}

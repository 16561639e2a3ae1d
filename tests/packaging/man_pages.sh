#!/usr/bin/env bash
# The manual pages render without a warning, and each names every option its program's --help
# lists, so the two cannot drift apart.
#   man_pages.sh BUILD_DIR MAN_DIR
set -euo pipefail
build="$1"
man="$2"
status=0
for page in korvane-cubes.6 korvane-levels.1 korvane-sandbox.1; do
  program="${page%.*}"
  warnings="$(groff -man -ww -z -Tutf8 "$man/$page" 2>&1)"
  if [ -n "$warnings" ]; then
    echo "$page: groff warns: $warnings"
    status=1
  fi
  text="$(MANWIDTH=200 man -l "$man/$page" 2>/dev/null)"
  for option in $("$build/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -qF -- "$option" <<<"$text"; then
      echo "$page: $program --help lists $option, the page does not"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "manual pages: render cleanly and name every option of --help"
exit "$status"

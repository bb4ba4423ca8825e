# Sourced by the tools that make fresh Debian 12 roots (tools/check-debian-package,
# tools/test-cross): the archive they bootstrap from is this machine's own, never a name of ours.

# natives_bookworm_mirror: prints the first archive of this machine's apt sources that serves
# bookworm itself (not only its security or updates suites): the deb822 files of
# /etc/apt/sources.list.d first, then the one-line /etc/apt/sources.list. Prints nothing when
# there is none.
natives_bookworm_mirror() {
  local files=() file mirror=""
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && files+=("$file")
  done
  if [[ ${#files[@]} -ne 0 ]]; then
    mirror=$(awk '
      function flush() {
        if (uri != "" && suites ~ /(^| )bookworm( |$)/ && !found) { print uri; found = 1 }
        uri = ""; suites = ""
      }
      FNR == 1 { flush() }
      /^[ \t]*$/ { flush(); next }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
      END { flush() }' "${files[@]}")
  fi
  if [[ -z $mirror && -f /etc/apt/sources.list ]]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /\[/ && $3 == "bookworm" { print $2; exit }
      $1 == "deb" && $2 ~ /^\[/ { for (i = 2; i <= NF; i++) if ($i ~ /\]$/) break
        if ($(i + 2) == "bookworm") { print $(i + 1); exit } }' /etc/apt/sources.list)
  fi
  [[ -z $mirror ]] || echo "$mirror"
}

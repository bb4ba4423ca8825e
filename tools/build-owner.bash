# Sourced by tools/demo and tools/test: the build belongs to whoever runs them, never to root
# on behalf of a user.

# natives_hand_back SCRIPT ARGS...: started with sudo by a user, runs SCRIPT again as that user
# (the packages came as root; the build is the user's own). The project's NATIVES_* variables and
# SOURCE_DATE_EPOCH go along, which sudo would drop.
natives_hand_back() {
  [[ $(id -u) -eq 0 && -n "${SUDO_USER:-}" && "${SUDO_USER}" != root ]] || return 0
  local keep=() name
  for name in $(compgen -v NATIVES_) SOURCE_DATE_EPOCH; do
    [[ -n "${!name+set}" ]] && keep+=("$name=${!name}")
  done
  echo "The packages are installed; the build goes on as $SUDO_USER."
  exec sudo -u "$SUDO_USER" -- env "${keep[@]}" "$@"
}

# natives_check_build_owner DIR...: stops, naming what to remove, when build/, a DIR under it or
# anything right inside a DIR cannot be written: left by an earlier run as root, say.
natives_check_build_owner() {
  local foreign=() path dir
  [[ -e build && ! -w build ]] && foreign+=(build)
  for dir in "$@"; do
    [[ -e "$dir" ]] || continue
    while IFS= read -r path; do foreign+=("$path"); done < <(find "$dir" -maxdepth 1 ! -writable)
  done
  [[ ${#foreign[@]} -eq 0 ]] && return 0
  # A directory that cannot be written is removed whole; name nothing inside it twice.
  local remove=() seen=""
  for path in "${foreign[@]}"; do
    [[ -n "$seen" && "$path" == "$seen"/* ]] && continue
    [[ -d "$path" ]] && seen=$path
    remove+=("$PWD/$path")
  done
  echo "${foreign[0]} belongs to another user (an earlier run as root?); remove it first:" >&2
  echo "  sudo rm -rf ${remove[*]}" >&2
  exit 1
}

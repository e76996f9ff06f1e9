# The shell functions tools/setup-windows and tools/setup-web share: Debian packages installed
# when missing, Debian source packages fetched, and the cache folders, each of which counts only
# when its stamp file, written last, is there. Sourced with the project's folder as the current
# one; the caller sets cache (the cache folder), stamp, jobs, setup_name (for messages) and
# toolchain_file (the CMake toolchain of the static libraries) first.

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src entry for bookworm; Debian 12 writes its sources either as
# one-line lists or as deb822 files (debian.sources), so both forms count.
ensure_bookworm_sources() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  files+=(/etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local f
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if grep -Eq '^[[:space:]]*deb-src[[:space:]].*[[:space:]]bookworm([[:space:]]|$)' "$f"; then
      return
    fi
    if [[ $f == *.sources ]] && awk '
        BEGIN { RS = ""; FS = "\n" }
        /(^|\n)Types:[^\n]*deb-src/ && /(^|\n)Suites:[^\n]*[[:space:]]bookworm([[:space:]]|\n|$)/ \
          && !/(^|\n)Enabled:[[:space:]]*no/ { found = 1 }
        END { exit !found }' "$f"; then
      return
    fi
  done
  echo "$setup_name: adding the bookworm source entry (for apt-get source)"
  $sudo tee /etc/apt/sources.list.d/vormel-bookworm-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -q
}

complete() { [ -f "$1/$stamp" ]; }

# Starts a cache folder afresh: whatever an interrupted run left there goes.
begin_folder() {
  rm -rf "$1"
  mkdir -p "$1"
}

finish_folder() {
  printf '%s\n' "$2" >"$1/$stamp"
}

# Fetches one Debian source package (NAME or NAME=VERSION) into a fresh folder, prints its path.
fetch_source() {
  local work=$1 package=$2
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq "$package" >&2)
  find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# A CMake project from Debian's source, built static with the caller's toolchain_file and
# installed into the cache folder Target; Note goes into its stamp. after_configure, when set,
# names a function that gets the build folder between the configure and the build.
build_static_library() {
  local source=$1 target=$2 note=$3
  shift 3
  local build=$cache/work/$(basename "$target")-build
  rm -rf "$build"
  cmake -S "$source" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$target" "$@" \
    >"$build.log" || { cat "$build.log" >&2; return 1; }
  [ -z "${after_configure:-}" ] || "$after_configure" "$build"
  cmake --build "$build" -j "$jobs" >"$build.log" || { cat "$build.log" >&2; return 1; }
  begin_folder "$target"
  cmake --install "$build" >/dev/null
  rm -rf "$build"
  finish_folder "$target" "$note"
}

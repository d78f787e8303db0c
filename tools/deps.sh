# Installs with apt whatever a script needs and this machine lacks. Sourced by run.sh and test.sh.

# as_root COMMAND...: runs COMMAND as root: directly when this is root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "needs root (or sudo): $*" >&2
        return 1
    fi
}

# quietly COMMAND...: runs COMMAND with its output held back, and shows it only if it fails, so
# that a build that breaks says why.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# install_packages PACKAGE...: installs the packages that are not installed yet.
install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    # Another apt may hold the lock for a while on a fresh machine.
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
}

install_build_tools() {
    install_packages cmake ninja-build g++ make zlib1g-dev libdeflate-dev
}

install_test_tools() {
    install_build_tools
    # A bare Debian image has no git either.
    install_packages googletest clang-format git
    # The HTML tokenizer is held against gumbo, an HTML5 parser, on the documentation trees of
    # these three packages.
    install_packages pkg-config libgumbo-dev python3.11-doc octave-doc gimp-help-en
}

# install_locales: localedef and the locale sources, which a bare Debian image lacks. Taken at
# the version of the C library already there when apt has it, so that naming "locales" does not
# upgrade libc6 along with it.
install_locales() {
    dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'install ok installed' && return 0
    local version
    version=$(dpkg-query -W -f='${Version}' libc-bin 2>/dev/null || true)
    install_packages "locales=$version" 2>/dev/null || install_packages locales
}

# folion-gui: Qt 6 Widgets with its platform plugins (xcb, and offscreen for the tests), a CJK
# font for the Chinese texts, Xvfb with ImageMagick's import for the screenshot test, and the
# .desktop file's checker.
install_gui_tools() {
    install_packages qt6-base-dev qt6-qpa-plugins fonts-wqy-microhei xvfb xauth imagemagick \
        desktop-file-utils
}

# The independent readers that the dictionary tests read Folion's .mdx and .mdd back with, and
# xdotool to click a link in GoldenDict.
install_dictionary_readers() {
    install_packages python3-pyglossary goldendict xvfb imagemagick xdotool
}

install_windows_tools() {
    install_packages g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 fonts-wine xvfb xauth x11-utils imagemagick \
        fonts-wqy-microhei
}

# ensure_locale NAME CHARSET: generates a locale that wine and the tests select with LC_ALL.
ensure_locale() {
    local name=$1 charset=$2
    local normalized=${name%%.*}.$(echo "$charset" | tr 'A-Z' 'a-z' | tr -d '-')
    locale -a 2>/dev/null | grep -qix "$normalized" && return 0
    command -v localedef >/dev/null || install_locales
    as_root localedef -i "${name%%.*}" -f "$charset" "$name"
}

# The sanitized build and the fuzz targets: clang with libFuzzer and the sanitizers' runtimes, and
# llvm-symbolizer for readable reports.
install_fuzz_tools() {
    install_packages clang libclang-rt-14-dev llvm
}

# The mirror check (bench/mirror_check.sh): the documentation it serves, the two mirroring tools,
# and the reader it checks the dictionaries with.
install_mirror_tools() {
    install_build_tools
    install_packages python3 python3.11-doc wget httrack python3-pyglossary
}

# The benchmark: hyperfine for the medians, GNU time for peak memory, a real documentation tree.
install_bench_tools() {
    install_build_tools
    install_packages hyperfine time python3 python3.11-doc
}

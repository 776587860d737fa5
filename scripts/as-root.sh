# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Sourced by the scripts that install Debian packages. as_root sets the array `sudo` to what
# runs a command as root: nothing when the script already runs as root, `sudo -n` when sudo
# needs no password. Where neither holds it returns 1 and the script says what to do.
# shellcheck disable=SC2034 # `sudo` is for the script that sources this one
as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        sudo=()
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo=(sudo -n)
    else
        return 1
    fi
}

#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a GNOME Keyring of its own whose login
# collection is created and unlocked, so key-store tests use a real Secret Service without
# touching the user's keyring. Home and XDG folders are fresh temporary ones.
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"

# The keyring daemon leaves with the session bus when the command ends.
dbus-run-session -- bash -c '
    eval "$(printf "%s" test-keyring-password | gnome-keyring-daemon --unlock --components=secrets)"
    "$@"
' with-secret-service "$@"

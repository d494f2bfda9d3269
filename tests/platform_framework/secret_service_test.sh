#!/usr/bin/env bash
# The desktop's password store against a real Secret Service of the test's own: a session bus
# (dbus-run-session) and gnome-keyring-daemon with a fresh, unlocked keyring in a home of the
# test's own. Runs the store's test of platform_framework_test there.
#
#   secret_service_test.sh PLATFORM_FRAMEWORK_TEST
set -euo pipefail
TEST="$1"
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (scripts/setup)"; exit 1; }
done
WORK="$(mktemp -d "${TMPDIR:-/tmp}/quorvin-secrets.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share" \
  XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime" TEST

# shellcheck disable=SC2016
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "test-keyring" | gnome-keyring-daemon --foreground --unlock --components=secrets \
    > "$HOME/keyring.log" 2>&1 &
  keyring=$!
  trap "kill $keyring 2> /dev/null || true; wait $keyring 2> /dev/null || true" EXIT
  has_service() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2> /dev/null |
      grep -q "boolean true"
  }
  deadline=$((SECONDS + 60))
  until has_service; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL: no Secret Service"; cat "$HOME/keyring.log"; exit 1; }
    sleep 0.1
  done
  QUORVIN_TEST_SECRET_SERVICE=1 QT_QPA_PLATFORM=offscreen \
    "$TEST" --gtest_filter=PasswordStore.KeepsReadsAndForgetsPasswordsInTheSecretService
'

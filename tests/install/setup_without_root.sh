#!/usr/bin/env bash
# scripts/setup run by a user who is neither root nor has sudo, on a machine that lacks a
# package: it must say that it needs root or sudo and stop before it runs apt-get or touches
# the locale. The commands it calls are stand-ins in a scratch folder that note each call.
#   setup_without_root.sh <scripts/setup>
set -u
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for real in bash env grep cat; do ln -s "$(command -v "$real")" "$work/bin/$real"; done
stand_in() { printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$work/bin/$1" && chmod +x "$work/bin/$1"; }
stand_in id 'echo 1000'
stand_in dpkg-query 'exit 1'
stand_in locale 'exit 0'
for called in apt-get sed tee locale-gen; do stand_in "$called" "echo $called >>'$work/calls'"; done

PATH="$work/bin" "$setup" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 0 ]; then
  echo "scripts/setup succeeded without root or sudo"; exit 1
fi
if ! grep -q 'needs root or sudo' "$work/err"; then
  echo "scripts/setup did not say that it needs root or sudo:"; cat "$work/err"; exit 1
fi
if [ -e "$work/calls" ]; then
  echo "scripts/setup tried before saying so:"; cat "$work/calls"; exit 1
fi

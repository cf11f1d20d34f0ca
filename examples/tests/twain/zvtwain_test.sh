#!/bin/bash
# zvtwain as a person runs it: the list without sources and with zivra.ds
# installed under C:\WINDOWS\TWAIN_32\ZIVRA, a source's identity by path and
# by name, and what it refuses.
set -u
tool=$1
bin=$(dirname "$tool")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export ZIVRA_ROOT=$root
mkdir -p "$root/c/WINDOWS"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
has() { grep -qE -- "$1" <<<"$out" || fail "the output lacks: $1"; }

out=$("$tool" --help 2>&1) || fail "--help exits with $?"
has "^usage: zvtwain --list"

out=$("$tool" --list 2>&1) || fail "the list without sources exits with $?"
has "^no sources: none in C:.WINDOWS.TWAIN_32"

mkdir -p "$root/c/WINDOWS/TWAIN_32/ZIVRA"
ln -s "$bin/zivra.ds" "$root/c/WINDOWS/TWAIN_32/ZIVRA/zivra.ds"
echo "not a library" >"$root/c/WINDOWS/TWAIN_32/notes.ds"
out=$("$tool" --list 2>&1) || fail "the list exits with $?"
has "^Zivra Torrent TWAIN Data Src; Zivra Image Products; TWAIN; version 1.6; protocol 1.7; groups 3$"
has "^1 source$"
[ "$(grep -c ';' <<<"$out")" -eq 1 ] || fail "the list has not one source"

# A source by the path of its file: opened, asked and closed.
out=$("$tool" --source "$bin/probe.ds" --identity 2>&1) || fail "--identity of a path exits with $?"
has "^product: +Probe Source$"
has "^manufacturer: +Zivra Test Bench$"
has "^version: +2.1 \"probe 2.1\", language 13, country 1$"
has "^protocol: +1.9$"
has "^groups: +1 \(control\)$"

# zivra.ds opens only with its scanning server, which is not installed.
out=$("$tool" --source "Zivra Torrent TWAIN Data Src" --identity 2>&1); [ $? -eq 1 ] || fail "zivra.ds opened"
has "does not open: condition code 1 \(TWCC_BUMMER\)"
out=$("$tool" --source "No Such Source" --identity 2>&1); [ $? -eq 1 ] || fail "an unknown source is not refused"
has "condition code 3 \(TWCC_NODS\)"
out=$("$tool" --source "$root/missing.ds" --identity 2>&1); [ $? -eq 1 ] || fail "a missing file is not refused"
has "missing.ds: file not found"
out=$("$tool" --source "$root/c/WINDOWS/TWAIN_32/notes.ds" --identity 2>&1); [ $? -eq 1 ] || fail "a text file opened"
has "TWCC_NODS"

out=$("$tool" 2>&1); [ $? -eq 2 ] || fail "no arguments do not exit with 2"
has "^usage:"
out=$("$tool" --source X 2>&1); [ $? -eq 2 ] || fail "a missing --identity does not exit with 2"
out=$("$tool" --lists 2>&1); [ $? -eq 2 ] || fail "a wrong option does not exit with 2"
echo "zvtwain: listed, opened by path and name, refusals reported"

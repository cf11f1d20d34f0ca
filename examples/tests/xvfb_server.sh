# Sourced by the scripts that run a program on a private X server. It makes
# a work folder (the current one, with its own ZIVRA_ROOT) that goes at the
# end together with the server and a program left running ($program).
#   start_xvfb [WxHxD]      starts Xvfb (1024x768x24), sets DISPLAY and xvfb_pid
#   find_window TITLE       prints the X window whose WM_NAME is TITLE, waiting for it
#   photograph WINDOW OUT   writes a PNG of what the window shows
#   shows WINDOW PNG        photographs the window until it equals the PNG
#                           (the screen catches up with the drawing); false
#                           with the count of differing pixels after 5 s
#   press WINDOW X Y        a person's click at X, Y of the window: the pointer
#                           rests there first, then the button goes down and up
#   drag WINDOW X1 Y1 X2 Y2 a person's drag with the left button from X1, Y1
#                           to X2, Y2 of the window, in eight slow steps
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng compare; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  # The server is waited for: one still going away holds its display while
  # the next test's server looks for a free one.
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT
export ZIVRA_ROOT=$work/root
mkdir -p "$ZIVRA_ROOT"
cd "$work"

start_xvfb() {
  local attempt
  # A display number can be handed out while a server that had it is still
  # going away; a server that does not answer is replaced by a new one.
  for attempt in 1 2 3; do
    launch_xvfb "${1:-1024x768x24}" && answers && return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  echo "Xvfb did not start" >&2
  return 1
}

launch_xvfb() {
  local number
  number=$(mktemp)
  # The server writes its display number on descriptor 3. Without key
  # repeat: on a busy machine a key held past the repeat delay between
  # xdotool's press and release would type twice. Without the reset a server
  # makes when its last client leaves: a program connecting while it resets
  # (right after an xdotool call, or after the program before it ended) is
  # refused.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -r -noreset 3>"$number" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || { rm -f "$number"; return 1; }
  export DISPLAY=:$(head -n 1 "$number")
  rm -f "$number"
  unset ZIVRA_DISPLAY
}

# Whether the server takes connections, waiting up to 5 s.
answers() {
  for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits up to 30 s: a sanitized build on a loaded machine can take more than
# 10 s to show its first window. A program ($program) that ended first ends
# the wait, and what it printed (run.txt) is shown.
find_window() {
  local found=
  for _ in $(seq 300); do
    found=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$found" ] && break
    if [ -n "$program" ] && ! kill -0 "$program" 2>/dev/null; then
      echo "the program ended before the window \"$1\" showed" >&2
      break
    fi
    sleep 0.1
  done
  if [ -z "$found" ]; then
    echo "no window \"$1\" showed" >&2
    [ -f run.txt ] && cat run.txt >&2
    return 1
  fi
  echo "$found"
}

photograph() {
  xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"
}

# A window not yet mapped cannot be photographed: that try counts as a
# difference and the next one follows.
shows() {
  local diff=
  for _ in $(seq 50); do
    if ! photograph "$1" screen.png 2>/dev/null; then
      diff="a window not on the screen"
      sleep 0.1
      continue
    fi
    diff=$(compare -metric AE "$2" screen.png null: 2>&1 || true)
    [ "$diff" = 0 ] && return 0
    sleep 0.1
  done
  echo "the screen differs from $2 in $diff pixels" >&2
  return 1
}

press() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.5
  xdotool mousedown 1 && sleep 0.2 && xdotool mouseup 1
  sleep 0.5
}

# Each step waits for the program to take the one before (and to paint
# after it), as the automation's drag does headless.
drag() {
  local step
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.5
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    sleep 0.5
    xdotool mousemove --window "$1" $(($2 + ($4 - $2) * step / 8)) $(($3 + ($5 - $3) * step / 8))
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}

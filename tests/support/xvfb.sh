# Sourced by the window tests. start_xvfb WORK SIZE starts a virtual X server on a display
# it picks itself (so parallel runs never clash), logging to WORK/xvfb.log; it sets
# xvfb_pid (for the caller's cleanup) and xvfb_display (":N"), once a client can connect, or
# says why it failed. Needs xdotool.
start_xvfb() {
  local work=$1 size=$2
  # -noreset: by default the server resets whenever its last client leaves, and a client
  # that connects during the reset is refused. The readiness probe below is such a last
  # client, and so is every xdotool call of a test: without it, the next window to open
  # could find no display, now and then, on a busy machine.
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start"; return 1; }
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb gave no display number"; return 1; }
  xvfb_display=":$(tr -d '[:space:]' <"$work/display")"
  # Ready only once a client gets in: on a busy machine with several servers starting at
  # once, the first client can otherwise find the display not yet answering.
  for _ in $(seq 100); do
    DISPLAY=$xvfb_display xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended after taking $xvfb_display"; return 1; }
    sleep 0.1
  done
  echo "Xvfb on $xvfb_display takes no client"
  return 1
}

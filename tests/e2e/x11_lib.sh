# Shared steps of the X end-to-end tests: an X server of the test's own (Xvfb with openbox),
# a database of its own on the test server, the real program started in it, and helpers that
# find its windows and drive them with xdotool. Sourced by tests/e2e/x11_*_test.sh:
#
#   PROGRAM=...; . x11_lib.sh; x11_start_display; x11_create_db NAME "SQL"; x11_start_program ARGS
#
# Every wait is for a condition the program shows (its windows, found by name and pid, and its
# sessions in pg_stat_activity), with a deadline of X11_WAIT seconds (QUORVIN_X11_WAIT, 120 by
# default): long enough for a machine that is busy with a build beside the test, and no wait is
# a fixed sleep. A missing tool or server fails the test.
set -euo pipefail
X11_WAIT="${QUORVIN_X11_WAIT:-120}"

: "${PROGRAM:?PROGRAM is not set}"
: "${QUORVIN_TEST_PG:?QUORVIN_TEST_PG is not set}"
for tool in Xvfb openbox xdotool xprop xwininfo psql timeout; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (scripts/setup)"; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/quorvin-x11.XXXXXX")"
PIDS=()
cleanup() {
  local pid
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    pid="${PIDS[$i]}"
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

step() { echo "-- [${SECONDS}s] $*"; }
# A command that fails outside a test of it ends the script through fail, with what it shows,
# not silently by set -e.
set -o errtrace
trap '[ -n "${X11_FAILING:-}" ] || fail "line $LINENO: $BASH_COMMAND exited with $?"' ERR
fail() {
  X11_FAILING=1
  [ "$BASHPID" = "$$" ] || exec 1>&2 # in a command substitution, stdout is its value
  echo "FAIL: $*"
  local log
  for log in xvfb openbox program; do
    [ -s "$WORK/$log.log" ] && { echo "--- $log.log:"; tail -n 20 "$WORK/$log.log"; }
  done
  if [ -n "${APP:-}" ] && [ -n "${DISPLAY:-}" ]; then
    echo "--- the program's windows:"
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$APP" --name '.*' 2> /dev/null); do
      echo "  $w \"$(xdotool getwindowname "$w" 2> /dev/null)\"" \
        "$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | sed 's/.*= //')"
    done
  fi
  if [ -n "${DISPLAY:-}" ] && command -v import > /dev/null; then
    local shot
    shot="$(mktemp "${QUORVIN_TEST_ARTIFACTS:-${TMPDIR:-/tmp}}/quorvin-x11-failure.XXXXXX.png")"
    import -window root "$shot" 2> /dev/null && echo "screenshot: $shot"
  fi
  # From a command substitution, the script itself ends too.
  [ "$BASHPID" = "$$" ] || kill -TERM "$$"
  exit 1
}

# wait_until SECONDS DESCRIPTION COMMAND...: runs COMMAND every X11_POLL seconds (0.1 unless
# set for the call, for a window that is up for a moment only) until it succeeds; the helpers
# below give X11_WAIT as SECONDS.
wait_until() {
  local seconds="$1" what="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" > /dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep "${X11_POLL:-0.1}"
  done
}

# The display file holds a number, or the server ended before it chose one.
x11_display_chosen() { test -s "$WORK/display" || ! kill -0 "$1" 2> /dev/null; }

# The window manager has taken the screen, or it has ended.
x11_wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || ! kill -0 "$1" 2> /dev/null
}

# x11_start_display: an X server on a display number that is free now (or on the number in
# QV_X11_DISPLAY, for a run beside other X servers that start at the same time), and a window
# manager.
x11_start_display() {
  step "X server"
  local attempt xvfb
  for ((attempt = 1; ; attempt++)); do
    : > "$WORK/display"
    if [ -n "${QV_X11_DISPLAY:-}" ]; then
      [ ! -e "/tmp/.X11-unix/X$QV_X11_DISPLAY" ] || fail "display :$QV_X11_DISPLAY is in use"
      Xvfb ":$QV_X11_DISPLAY" -screen 0 1600x1000x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
      xvfb=$!
      wait_until "$X11_WAIT" "Xvfb on :$QV_X11_DISPLAY" test -e "/tmp/.X11-unix/X$QV_X11_DISPLAY"
      echo "$QV_X11_DISPLAY" > "$WORK/display"
    else
      exec 3> "$WORK/display"
      Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
      xvfb=$!
      exec 3>&-
      wait_until "$X11_WAIT" "Xvfb to choose a display" x11_display_chosen "$xvfb"
    fi
    # A server that gave up on its display (another one starting at the same moment took it)
    # ends at once: start another one.
    if kill -0 "$xvfb" 2> /dev/null; then
      PIDS+=("$xvfb")
      break
    fi
    [ "$attempt" -lt 5 ] || fail "Xvfb did not stay up: $(tail -n 3 "$WORK/xvfb.log")"
    echo "   Xvfb ended at once (attempt $attempt): $(tail -n 1 "$WORK/xvfb.log")"
  done
  export DISPLAY=":$(head -n1 "$WORK/display")"
  echo "display $DISPLAY"
  # The window manager with its default settings and caches of the test's own, whoever runs it.
  # With several servers starting side by side it has now and then failed to open a display
  # that other clients had just opened (and that it opened on its next start): one that ends
  # before it has taken the screen is started again.
  mkdir -p "$WORK/wm-config" "$WORK/wm-cache"
  local wm
  for ((attempt = 1; ; attempt++)); do
    XDG_CONFIG_HOME="$WORK/wm-config" XDG_CACHE_HOME="$WORK/wm-cache" \
      openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
    wm=$!
    wait_until "$X11_WAIT" "the window manager" x11_wm_running "$wm"
    if kill -0 "$wm" 2> /dev/null; then
      PIDS+=("$wm")
      break
    fi
    [ "$attempt" -lt 3 ] || fail "openbox did not stay up"
    echo "   openbox ended at once (attempt $attempt): $(tail -n 1 "$WORK/openbox.log")"
  done
}

# x11_create_db NAME SQL: a database of this test's own (NAME differs between the tests, which
# run side by side on one server), filled by SQL. Sets DB, DB_NAME and ADMIN.
sql() { psql "$DB" -X -q -At -v ON_ERROR_STOP=1 -c "$1"; }
x11_create_db() {
  DB_NAME="$1"
  ADMIN="$QUORVIN_TEST_PG"
  DB="$QUORVIN_TEST_PG dbname=$DB_NAME"
  psql "$ADMIN" -X -q -v ON_ERROR_STOP=1 -c "set client_min_messages = warning" \
    -c "drop database if exists $DB_NAME" \
    -c "create database $DB_NAME" > /dev/null
  sql "$2"
}
locked_elsewhere() { ! sql "select 1 from x11.$1 for update nowait" > /dev/null 2>&1; }
no_aborted_session() {
  [ "$(sql "select count(*) from pg_stat_activity where datname = '$DB_NAME'
            and state = 'idle in transaction (aborted)'")" = 0 ]
}
value_is() { [ "$(sql "select name from x11.$1 where id = $2")" = "$3" ]; }
# No statement of the program runs on the test's database (the checks here run through psql,
# whose sessions say so in application_name).
program_idle() {
  [ "$(sql "select count(*) from pg_stat_activity where datname = '$DB_NAME'
            and application_name <> 'psql' and state = 'active'")" = 0 ]
}

# x11_start_program ARGS...: the program in the X server with settings of the test's own. Sets APP.
x11_start_program() {
  mkdir -p "$WORK/config" "$WORK/data" "$WORK/runtime"
  chmod 700 "$WORK/runtime"
  XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime" \
    QT_QPA_PLATFORM=xcb "$PROGRAM" "$@" > "$WORK/program.log" 2>&1 < /dev/null &
  APP=$!
  PIDS+=("$APP")
}

# The program's shown windows whose name matches the pattern $1 (untitled ones are named
# "quorvin"), one id a line.
# (An empty answer is no failure: a window looked up between the frame's X window going and its
# new one showing must not end the script under set -e.)
windows() { xdotool search --all --onlyvisible --pid "$APP" --name "$1" 2> /dev/null || true; }
window() { windows "$1" | head -n1; }
has_window() { [ -n "$(windows "$1")" ]; }
# (No pipe into grep -q in these tests: under pipefail the writer's SIGPIPE turns a match into
# a failure.)
gone() { [[ $'\n'"$(windows '.*')"$'\n' != *$'\n'"$1"$'\n'* ]]; }
alive() { kill -0 "$APP" 2> /dev/null || fail "the program ended: $(tail -n 5 "$WORK/program.log")"; }
# is_window_type ID TYPE...: the window's _NET_WM_WINDOW_TYPE holds one of the types (the
# words after _NET_WM_WINDOW_TYPE_).
is_window_type() {
  local types t
  types="$(xprop -id "$1" _NET_WM_WINDOW_TYPE 2> /dev/null || true)"
  shift
  for t in "$@"; do
    [[ "$types" == *"_NET_WM_WINDOW_TYPE_$t"* ]] && return 0
  done
  return 1
}
# The program's shown windows that stand for something the user deals with: tool tips (the
# pointer may rest on the tool bar) do not count.
user_windows() {
  local w
  for w in $(windows '.*'); do
    is_window_type "$w" TOOLTIP || echo "$w"
  done
}
# The frame's title is the connection text ("未接続" or user@host:port.database), then " - "
# and the document's title when it has one.
MAIN_TITLE='^(未接続|[^ ]+@[^ ]+:[^ ]+\.[^ ]+)( - .*)?$'
main_window() { window "$MAIN_TITLE"; }
wait_main_window() { wait_until "$X11_WAIT" "the main window" has_window "$MAIN_TITLE"; }
main_only() {
  alive
  [ "$(user_windows | wc -l)" = 1 ] && has_window "$MAIN_TITLE"
}
wait_main_only() { wait_until "$X11_WAIT" "the main window alone" main_only; }
# A progress window of the program is on show (each catalog read, query and save has one).
progress_shown() { has_window '^実行中$'; }
# The program's session has run the table's SELECT last and waits: the table is on show. (Each
# catalog read and the query flash a progress window of their own, so a lone main window alone
# does not tell that the program is done.)
shown_table() {
  [ "$(sql "select count(*) from pg_stat_activity where datname = '$DB_NAME'
            and state = 'idle in transaction' and query like 'select a.%'
            and position('\"x11\".\"$1\"' in query) > 0")" = 1 ] && main_only
}
wait_table() { wait_until "$X11_WAIT" "the table $1 on show" shown_table "$1"; }
# The table-selection dialog waits for the user: it is shown, no progress window is over it and
# none of its catalog reads still runs.
dialog_ready() { has_window '^検索条件設定$' && ! progress_shown && program_idle; }
# Gives the window the focus; a window manager that never answers does not hang the test.
focus() {
  timeout "$X11_WAIT" xdotool windowactivate --sync "$1" 2> /dev/null ||
    timeout "$X11_WAIT" xdotool windowfocus --sync "$1"
}
# Presses Return in the message box captioned $1 (its first button: はい or OK).
answer_box() {
  wait_until "$X11_WAIT" "the box \"$1\"" has_window "^$1\$"
  local box
  box="$(window "^$1\$")"
  focus "$box"
  xdotool key Return
  wait_until "$X11_WAIT" "the box \"$1\" to close" gone "$box"
}
# The program's session waits after a statement that holds the text $1 (pg_stat_activity keeps
# each session's last statement).
program_ran() {
  [ "$(sql "select count(*) from pg_stat_activity where datname = '$DB_NAME'
            and application_name <> 'psql' and state like 'idle%'
            and position(\$qv\$$1\$qv\$ in query) > 0")" -ge 1 ]
}
# Geometry of the table-selection dialog; clicks at points laid out from its size.
DLG=""
open_dialog_geometry() {
  wait_until "$X11_WAIT" "the table-selection dialog" dialog_ready
  DLG="$(window '^検索条件設定$')"
  eval "$(xdotool getwindowgeometry --shell "$DLG")"
  focus "$DLG"
}
click() { xdotool mousemove --window "$DLG" "$1" "$2" click 1; }
# choose_table X Y TABLE: clicks the row of TABLE in the dialog's table list and waits until the
# program has read its columns (meanwhile a progress window takes the input).
choose_table() {
  click "$1" "$2"
  wait_until "$X11_WAIT" "the columns of $3" program_ran "c.relname = '$3'"
  wait_until "$X11_WAIT" "the table-selection dialog after reading the columns" dialog_ready
}
set_where() {
  wait_until "$X11_WAIT" "the table-selection dialog to take input" dialog_ready
  # The editor fills the band above the bottom row of buttons.
  local band=$(((HEIGHT - 107) / 3))
  click $((WIDTH / 2)) $((HEIGHT - 37 - band / 2))
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
}
press_ok() { click $((WIDTH / 2 - 48)) $((HEIGHT - 20)); }
# A window the window manager does not manage: popup menus and tool tips. (A menu's window
# type is not to be trusted: Qt gives a popup shown again the type NORMAL.)
is_popup() { [[ "$(xwininfo -id "$1" 2> /dev/null)" == *"Override Redirect State: yes"* ]]; }
menu_open() {
  local w
  for w in $(windows '.*'); do
    is_popup "$w" && ! is_window_type "$w" TOOLTIP && return 0
  done
  return 1
}
# Opens the menu of the key MNEMONIC (alt+f: the file menu), waiting until its popup is up so
# that no key goes elsewhere, and presses keys in it.
file_menu() { open_menu alt+f "$@"; }
open_menu() {
  local mnemonic="$1" deadline=$((SECONDS + X11_WAIT)) tries attempt=0
  shift
  until menu_open; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "windows: $(windows '.*' | tr '\n' ' ') active: $(xdotool getactivewindow 2>&1)"
      fail "timed out waiting for the menu $mnemonic"
    fi
    wait_main_only
    # The frame's X window can be made anew after it first shows: look it up each time.
    MAIN="$(main_window)"
    focus "$MAIN"
    # A click on the window's title gives the keyboard to it as a person's would. When the
    # window manager already counts the window as active, that click changes nothing on the X
    # server, and a window that missed its focus-in (a modal window closing under load) does not
    # see the keys: then click into the window itself, on its status bar, as a person would next.
    if [ "$attempt" -eq 0 ]; then
      xdotool mousemove --window "$MAIN" 200 -10 click 1 2> /dev/null || true
    else
      echo "   the file menu did not open: attempt $((attempt + 1)) clicks the status bar first"
      eval "$(xdotool getwindowgeometry --shell "$MAIN" | grep '^HEIGHT=' | sed 's/^/MAIN_/')"
      xdotool mousemove --window "$MAIN" 20 $((MAIN_HEIGHT - 8)) click 1 2> /dev/null || true
    fi
    attempt=$((attempt + 1))
    xdotool key "$mnemonic"
    # A key that arrived before the window had the focus is lost: press it again. The popup
    # is looked for a while first, so that a slow one is not opened twice (then closed).
    for ((tries = 0; tries < 100; tries++)); do
      menu_open && break
      sleep 0.1
    done
  done
  xdotool key "$@"
}
main_title_has() { [[ "$(xdotool getwindowname "$MAIN")" == *"$1"* ]]; }
edit_second_name() {
  focus "$MAIN"
  xdotool key ctrl+Home Down Right
  xdotool type --delay 60 "$1"
  xdotool key Return
}
save() {
  file_menu Down Return
  answer_box MESSAGE # 編集結果を保存します。よろしいですか？
  answer_box MESSAGE # 編集結果を保存しました ... 再検索しますか？ -> はい
  wait_table "$1"
}


# x11_write_qvn FILE TABLE WHERE COLUMNS...: a search-condition file for x11.TABLE.
x11_write_qvn() {
  local file="$1" table="$2" where="$3" col
  shift 3
  printf '\xef\xbb\xbfHalvex 検索条件設定ファイル\r\n--- DO NOT EDIT THIS FILE ---\r\n' > "$file"
  printf '[OWNER_NAME]\r\n%s\r\n[TABLE_NAME]\r\n"x11"."%s"\r\n' \
    "$(sql "select current_user")" "$table" >> "$file"
  printf '[COLUMN_NAME]\r\n' >> "$file"
  for col in "$@"; do printf '%s\r\n' "$col" >> "$file"; done
  printf '[WHERE]\r\n%s\r\n' "$where" >> "$file"
}

# x11_run_file FILE TABLE: the program started on the search-condition file FILE for x11.TABLE
# with --run, until the table is on show. The file either runs at once, or opens the dialog
# filled from it: then OK runs it. Sets APP and MAIN.
x11_run_file() {
  X11_FILE_TABLE="$2"
  x11_start_program --run "$1" "LOGON=$DB"
  wait_main_window
  wait_until "$X11_WAIT" "the table or its dialog" x11_dialog_or_table
  if ! shown_table "$X11_FILE_TABLE"; then
    open_dialog_geometry
    press_ok
  fi
  wait_table "$X11_FILE_TABLE"
  MAIN="$(main_window)" # the main window alone is on show now
}
x11_dialog_or_table() { dialog_ready || shown_table "$X11_FILE_TABLE"; }

# x11_quit: File > Exit, and the program ends with status 0.
x11_quit() {
  file_menu x
  wait_until "$X11_WAIT" "the program to end" sh -c "! kill -0 $APP"
  wait "$APP" || fail "the program exited with $?"
}

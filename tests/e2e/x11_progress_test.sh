#!/usr/bin/env bash
# Long grid commands in the real program at a million rows: the statistics of Select All over
# eight number columns, copying every row, Delete over the whole table and replace all each show
# the progress window, whose Cancel (confirmed) stops the command; after a replace all that runs
# to its end over some 300,000 cells the program still quits (the time it took is printed).
#
#   x11_progress_test.sh PROGRAM      (QUORVIN_TEST_PG: the test server's connection string;
#                                      QV_X11_SHOTS: a folder that keeps a screenshot of each
#                                      progress window)
PROGRAM="$1"
. "$(dirname "${BASH_SOURCE[0]}")/x11_lib.sh"
SHOTS="${QV_X11_SHOTS:-}"

x11_start_display
x11_create_db qv_x11_progress "create schema x11;
     create table x11.big (id int primary key, a text, b text, c text, d text, e text,
         n1 int, n2 int, n3 int, n4 int, n5 int, n6 int, n7 int, n8 int);
     insert into x11.big select g, md5(g::text), md5((g + 1)::text), md5((g + 2)::text),
         md5((g + 3)::text), md5((g + 4)::text), g, g, g, g, g, g, g, g
         from generate_series(1, 1000000) g;"

FILE="$WORK/big.qvn"
x11_write_qvn "$FILE" big "order by id" id a b c d e n1 n2 n3 n4 n5 n6 n7 n8

step "open the million rows"
x11_run_file "$FILE" big

# The progress window of the running command: kept as a screenshot, then Cancel (Esc) and Yes.
cancel_progress() {
  wait_until "$X11_WAIT" "the progress window of $1" progress_shown
  local progress
  progress="$(window '^実行中$')"
  [ -z "$SHOTS" ] || import -window root "$SHOTS/progress-$1.png"
  focus "$progress"
  xdotool key Escape
  answer_box 確認 # キャンセルしますか -> はい
  wait_until "$X11_WAIT" "the progress window of $1 to close" gone "$progress"
}

# Select All: the status bar's statistics of a million rows may run under a progress window of
# their own (shown after half a second, the frame disabled meanwhile); the next key waits for it.
select_all() {
  focus "$MAIN"
  xdotool key ctrl+a
  local i
  for i in $(seq 20); do progress_shown && break; sleep 0.1; done
  wait_until "$X11_WAIT" "the statistics of Select All" sh -c "! xdotool search --all --onlyvisible --pid $APP --name '^実行中\$' > /dev/null"
  focus "$MAIN"
}

step "Select All: its statistics under the progress window, then Cancel"
# The sum of 9,000,000 number cells takes about 0.7 s here, so its window, shown after half a
# second, stays for a moment only; Cancel is pressed at once, and the screenshot waits for the
# question. When the sum ends before the Escape reaches its window (no question, the window
# gone), the step starts again from the three cells.
asked_or_ended() { has_window '^確認$' || gone "$STATS"; }
for ((attempt = 1; ; attempt++)); do
  focus "$MAIN"
  xdotool key ctrl+Home shift+Down shift+Down # three cells first: Cancel gives them back
  xdotool key ctrl+a
  X11_POLL=0.02 wait_until "$X11_WAIT" "the progress window of the statistics" progress_shown
  STATS="$(window '^実行中$')"
  if [ -n "$STATS" ]; then
    focus "$STATS" && xdotool key Escape
    wait_until "$X11_WAIT" "the question or the statistics' end" asked_or_ended
    has_window '^確認$' && break
  fi
  [ "$attempt" -lt 5 ] || fail "the statistics ended before the Escape five times"
  echo "   the statistics ended before the Escape (attempt $attempt)"
  wait_main_only
done
[ -z "$SHOTS" ] || import -window root "$SHOTS/progress-statistics.png"
answer_box 確認
wait_until "$X11_WAIT" "the progress window of the statistics to close" gone "$STATS"
wait_main_only
[ -z "$SHOTS" ] || import -window root "$SHOTS/statistics-cancelled.png"

step "copy every row, then Cancel"
select_all
xdotool key ctrl+c
cancel_progress copy
wait_main_only

step "Delete over the whole table, then Cancel"
select_all
xdotool key Delete
cancel_progress delete
wait_main_only

step "replace all, then Cancel"
# Closing the replace dialog after a replace all: the selection's statistics are counted again
# then, under a progress window of their own when they take long, and an Escape that reaches
# that window asks whether to cancel them. Such a question is answered (yes) and the dialog
# closed again.
no_progress() { ! progress_shown; }
replace_closed_or_asked() { gone "$REPLACE" || has_window '^確認$'; }
close_replace() {
  local attempt
  for ((attempt = 1; attempt <= 3; attempt++)); do
    wait_until "$X11_WAIT" "the statistics after the replace" no_progress
    focus "$REPLACE"
    xdotool key Escape
    wait_until "$X11_WAIT" "the replace dialog to close" replace_closed_or_asked
    if gone "$REPLACE"; then
      return
    fi
    echo "   Escape reached the statistics' progress window (attempt $attempt)"
    answer_box 確認
  done
  fail "the replace dialog did not close"
}
select_all
xdotool key ctrl+h
wait_until "$X11_WAIT" "the replace dialog" has_window '^置換$'
REPLACE="$(window '^置換$')"
focus "$REPLACE"
xdotool type --delay 40 "a"
xdotool key Tab
xdotool type --delay 40 "Z"
xdotool key alt+a
cancel_progress replace
close_replace
wait_main_only

step "replace all to its end: a regular expression that hits about 300,000 cells"
focus "$MAIN"
xdotool key ctrl+h
wait_until "$X11_WAIT" "the replace dialog" has_window '^置換$'
REPLACE="$(window '^置換$')"
focus "$REPLACE"
xdotool key ctrl+a
xdotool type --delay 40 "^0"
xdotool key Tab ctrl+a
xdotool type --delay 40 "Z"
xdotool key alt+e alt+a
wait_until "$X11_WAIT" "the progress window of the second replace" progress_shown
wait_until "$X11_WAIT" "the second replace to end" sh -c "! xdotool search --all --onlyvisible --pid $APP --name '^実行中\$' > /dev/null"
[ -z "$SHOTS" ] || import -window root "$SHOTS/replaced.png"
close_replace
wait_main_only

step "quit after the replace all"
file_menu x
wait_until "$X11_WAIT" "the question before the edits are dropped" has_window '^MESSAGE$'
BOX="$(window '^MESSAGE$')"
focus "$BOX"
START=$(date +%s.%N)
xdotool key Return
wait_until "$X11_WAIT" "the program to end" sh -c "! kill -0 $APP"
END=$(date +%s.%N)
wait "$APP" || fail "the program exited with $?"
# The time goes to the log (it took 80 s when each freed value searched the pool's chunk list);
# the bound the test checks is that the program ends.
echo "quit took $(echo "$END - $START" | bc) s"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# Text from outside, in the real program under X: a search-condition file whose WHERE text hides
# a second part behind empty lines runs nothing before the user has seen all of it; a server
# message holding markup (an exception a function raises in the query) shows as plain text; a
# column comment with markup shows as written; a password given on the command line cannot be
# read from the running program's arguments.
#
#   x11_safe_test.sh PROGRAM        (QUORVIN_TEST_PG: the test server's connection string)
#   QUORVIN_X11_SHOTS=DIR keeps the screenshots the test takes.
PROGRAM="$1"
. "$(dirname "${BASH_SOURCE[0]}")/x11_lib.sh"
SHOTS="${QUORVIN_X11_SHOTS:-$WORK}"
mkdir -p "$SHOTS"
for tool in import /usr/bin/convert; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (scripts/setup)"; exit 1; }
done

x11_start_display
x11_create_db qv_x11_safe "create schema x11;
     create table x11.notes (id int primary key, name text);
     insert into x11.notes values (1, 'one'), (2, 'two'), (3, 'three');
     comment on column x11.notes.name is '<b style=\"color:red\">太字</b><a href=\"http://example.com/\">link</a>';
     create function x11.refuse_query() returns int language plpgsql as \$\$
       begin
         raise exception '<h2 style=\"color:#008000; font-size:40px\">編集結果を保存しました。</h2>';
       end \$\$;"

# A box's picture; how many of its pixels are the green of the server's markup.
shot() { import -window "$1" "$SHOTS/$2.png" || fail "no screenshot of $2"; echo "screenshot: $SHOTS/$2.png"; }
green_pixels() {
  /usr/bin/convert "$1" -alpha off -fuzz 12% -fill black +opaque 'rgb(0,128,0)' \
    -fill white -opaque 'rgb(0,128,0)' -format '%[fx:int(mean*w*h+0.5)]' info:
}
dark_pixels() {
  /usr/bin/convert "$1" -alpha off -colorspace gray -threshold 40% -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The window's picture holds text (its label has been painted); kept as NAME.png.
painted() {
  import -window "$1" "$SHOTS/$2.png" 2> /dev/null && [ "$(dark_pixels "$SHOTS/$2.png")" -gt 100 ]
}
advisory_lock_taken() {
  [ "$(sql "select count(*) from pg_locks where locktype = 'advisory' and objid = 4242")" != 0 ]
}

# ---- A WHERE text with a hidden second part
HIDDEN="$WORK/hidden.qvn"
gap="$(printf '\r\n%.0s' $(seq 40))"
x11_write_qvn "$HIDDEN" notes "where id = 1$gap or id = (select 0 from pg_advisory_lock(4242))" id name

step "run a file whose WHERE text hides a part behind 40 empty lines"
x11_start_program --run "$HIDDEN" "LOGON=$DB"
wait_until "$X11_WAIT" "the question before the hidden text runs" has_window '^確認$'
BOX="$(window '^確認$')"
advisory_lock_taken && fail "the hidden part ran before the user saw it"
has_window '^検索条件設定$' || fail "the question is not over the table-selection dialog"
shot root hidden-where-question
# The column list behind it shows the comment's markup as written.
xdotool windowmove "$BOX" 0 0
shot root hidden-where-dialog
step "decline: nothing of the text runs"
focus "$BOX"
xdotool key Return # the default answer is いいえ
wait_until "$X11_WAIT" "the question to close" gone "$BOX"
wait_until "$X11_WAIT" "the main window alone" main_only
advisory_lock_taken && fail "the hidden part ran although the user declined"
kill "$APP"
wait "$APP" 2> /dev/null || true

# ---- A password on the command line, and a server message with markup
BOOM="$WORK/boom.qvn"
x11_write_qvn "$BOOM" notes "where id = x11.refuse_query()" id name
SECRET="not-for-ps-$$"
step "start with a password in the LOGON= string; the query fails with a message holding markup"
x11_start_program --run "$BOOM" "LOGON=$DB password=$SECRET"
wait_until "$X11_WAIT" "the query's ERROR box" has_window '^ERROR$'
ERR="$(window '^ERROR$')"
args="$(tr '\0' ' ' < "/proc/$APP/cmdline")"
case "$args" in
  *"$SECRET"*) fail "the password can be read from /proc/$APP/cmdline: $args" ;;
esac
case "$args" in
  *"password=${SECRET//?/*}"*) ;;
  *) fail "the arguments lost more than the password: $args" ;;
esac
ps -o args= -p "$APP" | grep -qF "$SECRET" && fail "ps shows the password"
wait_until "$X11_WAIT" "the ERROR box painted with its text" painted "$ERR" markup-error-box
shot root markup-error-screen
green="$(green_pixels "$SHOTS/markup-error-box.png")"
[ "$green" -lt 20 ] || fail "the ERROR box renders the server's markup ($green green pixels)"
answer_box ERROR
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# Uncommon outcomes in the real program (Xvfb, openbox, xdotool, checked with psql): a save whose
# commit's answer is lost with the connection, asked about after the next login; and a Cancel
# confirmed after the locking SELECT had finished, whose row locks must not stay behind.
#
# The commit is made to wait with synchronous_standby_names, a setting of the whole server: the
# test runs on a server of its own, so that no other test's commit waits with it.
#
#   x11_outcome_test.sh PROGRAM        (QUORVIN_TEST_PG: set, though this test makes its own)
PROGRAM="$1"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$HERE/x11_lib.sh"
. "$HERE/../../scripts/pgcluster.sh"

step "a server of the test's own"
chmod 755 "$WORK"
mkdir -p "$WORK/pg"
qv_pg_start "$WORK/pg/data" "$WORK/pg" || fail "the test's server did not start"
trap 'qv_pg_stop "$WORK/pg/data"; cleanup' EXIT
QUORVIN_TEST_PG="$QV_PG_CONN"
admin() { psql "$QV_PG_CONN" -X -q -At -v ON_ERROR_STOP=1 -c "$1"; }

x11_start_display
x11_create_db qv_x11_outcome "create schema x11;
     create table x11.fruit (id int primary key, name text);
     insert into x11.fruit values (1, 'apple'), (2, 'pear');"

# The login dialog opens on the test's server and database, as after a login there.
mkdir -p "$WORK/config/VANTEK/POSTGRESQL"
printf '[CONNECT_INFO]\nUSER-CUR=postgres\nHOST-CUR=%s\nPORT-CUR=%s\nDBNAME-CUR=%s\n' \
  "$WORK/pg" "$QV_PG_PORT" "$DB_NAME" > "$WORK/config/VANTEK/POSTGRESQL/quorvin.ini"

FILE="$WORK/fruit.qvn"
x11_write_qvn "$FILE" fruit "order by id" id name

step "start the program on the table"
x11_run_file "$FILE" fruit

# ---- A commit whose answer is lost
step "edit a cell; the commit waits for a standby that never comes"
edit_second_name plum
admin "alter system set synchronous_standby_names = 'nobody'"
admin "select pg_reload_conf()" > /dev/null
file_menu Down Return
answer_box MESSAGE # 編集結果を保存します。よろしいですか？
committing() {
  [ -n "$(sql "select pid from pg_stat_activity where datname = '$DB_NAME' and wait_event = 'SyncRep'")" ]
}
wait_until "$X11_WAIT" "the commit waiting for the standby" committing
step "the connection goes while the commit waits (the server has committed locally)"
sql "select pg_terminate_backend(pid) from pg_stat_activity
     where datname = '$DB_NAME' and wait_event = 'SyncRep'" > /dev/null
answer_box ERROR # コミット中にデータベースとの接続が切れました。... 保存された可能性があります
admin "alter system reset synchronous_standby_names"
admin "select pg_reload_conf()" > /dev/null
value_is fruit 2 plum || fail "the commit was expected to be done on the server"

step "reconnect, keeping the edits; the server tells that the commit was done"
file_menu Down Down Down Return # 接続先を変更...
answer_box MESSAGE # the edits of a commit in doubt: keep them? -> はい
wait_until "$X11_WAIT" "the login dialog" has_window 'Login$'
LOGIN="$(window 'Login$')"
focus "$LOGIN"
xdotool key Return
wait_until "$X11_WAIT" "the login dialog to close" gone "$LOGIN"
answer_box MESSAGE # 前回のコミットは完了していました。...
wait_main_only
[ "$(sql "select count(*) from x11.fruit")" = 2 ] || fail "rows: $(sql "select count(*) from x11.fruit")"
value_is fruit 2 plum || fail "the saved value changed"

[ "$(sql "select string_agg(id || ':' || name, ',' order by id) from x11.fruit")" = "1:apple,2:plum" ] ||
  fail "fruit: $(sql "select string_agg(id || ':' || name, ',' order by id) from x11.fruit")"
main_title_has fruit && fail "the saved edits are still on show"

# ---- A cancel confirmed after the locking query finished
step "a locking query cancelled at once and confirmed once it has finished"
file_menu Return
open_dialog_geometry
click 69 105 # the first table of the list: fruit (no table is on show to propose one)
set_where "where pg_sleep(3) is not null"
press_ok
wait_until "$X11_WAIT" "the query's progress window" has_window '^実行中$'
PROGRESS="$(window '^実行中$')"
focus "$PROGRESS"
xdotool key Escape
wait_until "$X11_WAIT" "the cancel question" has_window '^確認$'
query_done() {
  [ "$(sql "select count(*) from pg_stat_activity where datname = '$DB_NAME'
            and state = 'idle in transaction' and query like '%pg_sleep(3)%'")" = 1 ]
}
wait_until "$X11_WAIT" "the query to finish on the server" query_done
answer_box 確認 # キャンセルしますか？ -> はい
answer_box ERROR # キャンセルされました。
wait_until "$X11_WAIT" "the table-selection dialog again" dialog_ready
! locked_elsewhere fruit || fail "the cancelled query's rows are still locked"
no_aborted_session || fail "a session is left aborted"
focus "$DLG"
xdotool key Escape
wait_main_only

step "quit"
x11_quit
echo "1 passed, 0 failed"

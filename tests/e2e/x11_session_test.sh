#!/usr/bin/env bash
# The program as a person uses it: the real binary in an X server of its own (Xvfb with openbox),
# driven with real X input (xdotool), checked on the server with psql. A table is opened through
# a search-condition file, a cell edited and saved, a failing query run, another table chosen,
# edited and saved.
#
#   x11_session_test.sh PROGRAM        (QUORVIN_TEST_PG: the test server's connection string)
PROGRAM="$1"
. "$(dirname "${BASH_SOURCE[0]}")/x11_lib.sh"

x11_start_display
x11_create_db qv_x11_e2e "create schema x11;
     create table x11.fruit (id int primary key, name text);
     insert into x11.fruit values (1, 'apple'), (2, 'pear');
     create table x11.veg (id int primary key, name text);
     insert into x11.veg values (1, 'leek'), (2, 'kale');"

FILE="$WORK/fruit.qvn"
x11_write_qvn "$FILE" fruit "order by id" id name

# ---- The program
step "start the program with the search-condition file and --run"
x11_run_file "$FILE" fruit
locked_elsewhere fruit || fail "the rows on show are not locked"

step "edit a cell and save"
edit_second_name plum
save fruit
value_is fruit 2 plum || fail "the edit did not reach the server"

step "a failing query"
file_menu Return
open_dialog_geometry
set_where "where nosuch = 1"
press_ok
answer_box ERROR
has_window '^検索条件設定$' || fail "the dialog closed after the failed query"
wait_until "$X11_WAIT" "the session rolled back after the failure" no_aborted_session
wait_until "$X11_WAIT" "the rows on show locked again" locked_elsewhere fruit

step "choose another table and save again"
open_dialog_geometry
choose_table 69 122 veg # the second table of the list
set_where "order by id"
press_ok
wait_table veg
wait_until "$X11_WAIT" "the title to show the veg table" main_title_has veg
edit_second_name chard
save veg
value_is veg 2 chard || fail "the second edit did not reach the server"

step "the rows on the server"
[ "$(sql "select string_agg(id || ':' || name, ',' order by id) from x11.fruit")" = "1:apple,2:plum" ] ||
  fail "fruit: $(sql "select string_agg(id || ':' || name, ',' order by id) from x11.fruit")"
[ "$(sql "select string_agg(id || ':' || name, ',' order by id) from x11.veg")" = "1:leek,2:chard" ] ||
  fail "veg: $(sql "select string_agg(id || ':' || name, ',' order by id) from x11.veg")"
no_aborted_session || fail "a session is left aborted"

step "quit"
x11_quit
echo "1 passed, 0 failed"

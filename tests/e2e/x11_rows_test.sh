#!/usr/bin/env bash
# Each statement of a save touches the row the user saw, through the real program (Xvfb with
# openbox, xdotool) and checked with psql: a table whose DELETE a rule turns into a soft delete
# and whose INSERT a trigger routes to a child table saves as the server does it, and a cell of a
# new row saves as it is drawn (never filled: the column's default; emptied with Delete: NULL).
#
#   x11_rows_test.sh PROGRAM        (QUORVIN_TEST_PG: the test server's connection string)
PROGRAM="$1"
. "$(dirname "${BASH_SOURCE[0]}")/x11_lib.sh"

x11_start_display
x11_create_db qv_x11_rows "create schema x11;
     create table x11.fruit (id int primary key, name text, qty int default 42,
                             gone bool not null default false);
     create table x11.fruit_big (check (id >= 100)) inherits (x11.fruit);
     create function x11.route() returns trigger language plpgsql as
       \$\$ begin if new.id >= 100 then insert into x11.fruit_big values (new.*); return null;
            end if; return new; end \$\$;
     create trigger route before insert on x11.fruit for each row execute function x11.route();
     create rule soft as on delete to x11.fruit do instead
       update x11.fruit set gone = true where id = old.id;
     insert into x11.fruit values (1, 'apple', 5), (2, 'pear', 6);"

FILE="$WORK/fruit.qvn"
x11_write_qvn "$FILE" fruit "order by id" id name qty

rows() { sql "select string_agg(id || ':' || name || ':' || coalesce(qty::text, 'null') || ':' || gone, ',' order by id) from x11.fruit"; }
# The data menu (the third of the menu bar, reached from the file menu), then keys in it.
data_menu() { file_menu Right Right "$@"; }

step "start the program with the search-condition file and --run"
x11_run_file "$FILE" fruit

step "delete apple (a rule makes it a soft delete)"
focus "$MAIN"
xdotool key ctrl+Home
data_menu Down Down Return # レコード削除
wait_main_only

step "a new row routed to the child table, its qty never filled"
focus "$MAIN"
xdotool key ctrl+Home
data_menu Return # レコード追加: a new row after apple
wait_main_only
focus "$MAIN"
xdotool key ctrl+Home Down
xdotool type --delay 60 "150"
xdotool key Tab
xdotool type --delay 60 "fig"
xdotool key Return

step "a new row whose qty is emptied with Delete"
focus "$MAIN"
xdotool key ctrl+Home Down Down
data_menu Return # a new row after pear
wait_main_only
focus "$MAIN"
xdotool key ctrl+Home Down Down Down
xdotool type --delay 60 "3"
xdotool key Tab
xdotool type --delay 60 "kiwi"
xdotool key Tab Delete
if [ -n "${QUORVIN_X11_SHOT:-}" ]; then import -window root "$QUORVIN_X11_SHOT"; fi

step "save"
save fruit

step "the rows on the server"
[ "$(rows)" = "1:apple:5:true,2:pear:6:false,3:kiwi:null:false,150:fig:42:false" ] ||
  fail "fruit: $(rows)"
[ "$(sql "select string_agg(id::text, ',') from only x11.fruit_big")" = "150" ] ||
  fail "the child table holds: $(sql "select string_agg(id::text, ',') from only x11.fruit_big")"
no_aborted_session || fail "a session is left aborted"

step "quit"
x11_quit
echo "1 passed, 0 failed"

select a.attname as columnname 
from pg_class c, pg_index x, generate_series(0, x.indnkeyatts - 1) k, pg_attribute a 
where c.relkind = 'r'::"char" 
and c.relname = 'ta''ble' 
and x.indrelid = c.oid 
and x.indisprimary 
and a.attrelid = c.oid 
and a.attnum = x.indkey[k] 
and c.relnamespace = (select oid from pg_namespace n where n.nspname = 'sch''ema') 
order by k 

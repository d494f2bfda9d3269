select 'f'::bool as RELHASOIDS, (select i.indisprimary from pg_index i where i.indrelid = c.oid and i.indisprimary = true) as relhaspkey 
from pg_class c 
where c.relname = 'ta''ble' 
and c.relnamespace = (select oid from pg_namespace n where n.nspname = 'sch''ema') 

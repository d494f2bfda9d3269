select c.relhasoids, c.relhaspkey 
from pg_class c 
where c.relname = 'ta''ble' 
and c.relnamespace = (select oid from pg_namespace n where n.nspname = 'sch''ema') 

select count(*) as rowversion 
from pg_attribute a, pg_class c 
where a.attrelid = c.oid 
and c.relname = 'ta''ble' 
and c.relnamespace = (select oid from pg_namespace n where n.nspname = 'sch''ema') 
and a.attname = 'xmin' 
and a.attnum < 0 

select count(*) as rowversion, 
(select setting from pg_settings where name = 'extra_float_digits') as extra_float_digits, 
(select setting from pg_settings where name = 'bytea_output') as bytea_output, 
(select setting from pg_settings where name = 'lc_monetary') as lc_monetary 
from pg_attribute a, pg_class c 
where a.attrelid = c.oid 
and c.relname = 'ta''ble' 
and c.relnamespace = (select oid from pg_namespace n where n.nspname = 'sch''ema') 
and a.attname = 'xmin' 
and a.attnum < 0 

select count(*) as rowversion, 
current_setting('extra_float_digits', true) as extra_float_digits, 
current_setting('bytea_output', true) as bytea_output, 
current_setting('lc_monetary', true) as lc_monetary 
from pg_attribute a, pg_class c 
where a.attrelid = c.oid 
and c.relname = 'ta''ble' 
and c.relnamespace = (select oid from pg_namespace n where n.nspname = 'sch''ema') 
and a.attname = 'xmin' 
and a.attnum < 0 

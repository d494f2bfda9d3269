select 't'::bool as RELHASOIDS, c.relhaspkey 
from pg_class c 
where c.relname = 'ta''ble' 

select c.relhasoids, c.relhaspkey 
from pg_class c 
where c.relname = 'ta''ble' 

select schemaname, tablename, tableowner 
from pg_tables t 
where t.schemaname = 'sch''ema' 
and t.tablename = 'ta''ble' 

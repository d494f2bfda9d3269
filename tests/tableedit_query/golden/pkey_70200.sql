select a.attname as columnname 
from pg_index x, pg_class c, pg_class i, pg_attribute a, pg_attribute ia 
where c.relkind = 'r'::"char" 
and i.relkind = 'i'::"char" 
and c.oid = x.indrelid 
and i.oid = x.indexrelid 
and c.relname = 'ta''ble' 
and i.oid = ia.attrelid 
and a.attrelid = c.oid 
and a.attnum = x.indkey[ia.attnum - 1] 
and x.indisprimary = 't' 
order by i.relname, ia.attnum 

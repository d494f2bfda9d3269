select a.attname as columnname 
from pg_index x, pg_class c, pg_class i, pg_attribute a 
where c.relkind = 'r'::"char" 
and i.relkind = 'i'::"char" 
and c.oid = x.indrelid 
and i.oid = x.indexrelid 
and c.relname = 'ta''ble' 
and i.oid = a.attrelid 
and x.indisprimary = 't' 
order by i.relname, a.attnum 

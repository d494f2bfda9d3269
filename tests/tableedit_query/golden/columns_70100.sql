select att.attname, att.typname, att.attlen, 
	att.attnotnull, d.description, att.attnum 
from (select a.attname, t.typname, a.attlen, 
	a.attnotnull, a.attnum, a.oid as objoid 
	from pg_attribute a, pg_class c, pg_type t 
	where c.oid = a.attrelid 
	and t.oid = a.atttypid 
	and c.relname = 'ta''ble' 
	and a.attnum > 0) att 
		left outer join pg_description d using(objoid) 
order by att.objoid 

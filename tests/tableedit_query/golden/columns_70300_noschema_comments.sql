select att.attname, att.typname, att.attlen, 
	att.attnotnull, d.description, att.objsubid 
from (select a.attname, t.typname,  
	(case when a.atttypmod > 4 then a.atttypmod - 4 else a.attlen::int4 end) as attlen, 
	a.attnotnull, a.attrelid as objoid, a.attnum as objsubid 
	from pg_attribute a, pg_class c, pg_type t 
	where c.oid = a.attrelid 
	and t.oid = a.atttypid 
	and c.relname = 'ta''ble' 
	and a.attnum > 0 
	and not a.attisdropped) att  
		left outer join pg_description d using(objoid, objsubid) 
order by att.objsubid 

select distinct c.relname::"name" as object_name, ''::"name" as nspname, 
	pg_get_userbyid(c.relowner) as owner, 
	case c.relkind 
		when 'r' then 'table' 
		when 'v' then 'view' 
		else 'other' end as object_type 
from pg_class c 
where c.relkind in ('r', 'v') 
 and pg_get_userbyid(c.relowner) = 'o''w\\ner' 
 
order by object_name 

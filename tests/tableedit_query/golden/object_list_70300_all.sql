select distinct c.relname as object_name, c.nspname, 
	pg_get_userbyid(c.relowner) as owner, 
	case c.relkind 
		when 'r' then 'table' 
		when 'v' then 'view' 
		else 'other' end as object_type 
from (select n.nspname, c.relname, c.relowner, c.oid as objoid, c.relkind 
	from pg_class c, pg_namespace n 
	where c.relnamespace = n.oid ) c 
where c.relkind in ('r', 'v') 
and c.nspname not in ('pg_catalog', 'information_schema') 
  
order by object_name 

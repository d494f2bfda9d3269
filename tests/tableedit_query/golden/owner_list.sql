select usename 
from pg_user 
order by usename
// The name the server gives a column's type (format_type) for the built-in types.
#pragma once

#include "platform/base/CString.h"

// The type's name with its modifier as the server writes it ("integer", "character
// varying(60)", "numeric(10,0)", "timestamp without time zone"); an empty text for a type that
// is not built in (a domain, an enum, an array, a type of an extension).
CString PgTypeName(unsigned int typeOid, int typeMod);

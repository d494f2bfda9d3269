// The name the server gives a column's type (format_type) for the built-in types.
#pragma once

#include "platform/base/CString.h"

// The type's name with its modifier as the server writes it ("integer", "character
// varying(60)", "numeric(10,0)", "timestamp without time zone"); an empty text for a type that
// is not built in (a domain, an enum, an array, a type of an extension).
CString PgTypeName(unsigned int typeOid, int typeMod);

// The scale of a numeric(p, s) column from its type modifier: from 15 on it may be negative or
// larger than the precision (numeric(5,-2), numeric(3,5)), kept in 11 bits with their sign.
int PgNumericScale(int typeMod);

// The first object id the server gives to an object made by a user (a type, a table): a type
// below it is built in.
constexpr unsigned int kPgFirstUserObjectId = 16384;

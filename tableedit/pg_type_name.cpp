// Names of the built-in types, as the server's format_type writes them.
#include "tableedit/pg_type_name.h"

namespace {

struct TypeName {
    unsigned int oid;
    const char16_t* name;
};
// clang-format off
const TypeName kNames[] = {
    {16, u"boolean"},           {17, u"bytea"},          {18, u"\"char\""},
    {19, u"name"},              {20, u"bigint"},         {21, u"smallint"},
    {23, u"integer"},           {25, u"text"},           {26, u"oid"},
    {114, u"json"},             {142, u"xml"},           {650, u"cidr"},
    {700, u"real"},             {701, u"double precision"}, {790, u"money"},
    {829, u"macaddr"},          {869, u"inet"},          {1082, u"date"},
    {1186, u"interval"},        {2950, u"uuid"},         {3802, u"jsonb"},
};
// clang-format on

const unsigned int kBpchar = 1042, kVarchar = 1043, kTime = 1083, kTimestamp = 1114,
                   kTimestampTz = 1184, kTimeTz = 1266, kBit = 1560, kVarbit = 1562,
                   kNumeric = 1700;

// A length modifier (n + 4 for the character types, n for the bit types) as "(n)".
CString Length(int n) {
    CString s;
    s.Format(u"(%d)", n);
    return s;
}

// time and timestamp: the precision sits between the name and the zone.
CString WithPrecision(const char16_t* name, int mod, const char16_t* zone) {
    return CString(name) + (mod >= 0 ? Length(mod) : CString()) + zone;
}

} // namespace

int PgNumericScale(int typeMod) {
    return (((typeMod - 4) & 0x7FF) ^ 0x400) - 0x400;
}

CString PgTypeName(unsigned int typeOid, int typeMod) {
    for (const TypeName& t : kNames)
        if (t.oid == typeOid)
            return CString(t.name);
    switch (typeOid) {
    case kBpchar:
        return typeMod > 4 ? u"character" + Length(typeMod - 4) : CString(u"bpchar");
    case kVarchar:
        return u"character varying" + (typeMod > 4 ? Length(typeMod - 4) : CString());
    case kBit:
        return u"bit" + (typeMod >= 0 ? Length(typeMod) : CString());
    case kVarbit:
        return u"bit varying" + (typeMod >= 0 ? Length(typeMod) : CString());
    case kNumeric: {
        if (typeMod < 4)
            return CString(u"numeric");
        CString s;
        s.Format(u"numeric(%d,%d)", ((typeMod - 4) >> 16) & 0xFFFF, PgNumericScale(typeMod));
        return s;
    }
    case kTime:
        return WithPrecision(u"time", typeMod, u" without time zone");
    case kTimeTz:
        return WithPrecision(u"time", typeMod, u" with time zone");
    case kTimestamp:
        return WithPrecision(u"timestamp", typeMod, u" without time zone");
    case kTimestampTz:
        return WithPrecision(u"timestamp", typeMod, u" with time zone");
    default:
        return CString();
    }
}

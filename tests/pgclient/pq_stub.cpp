// A stand-in client library that exports libpq's entry point names, less the one it is built
// without (QV_STUB_OMIT_<name>). The binding only looks the names up; nothing here is called.
#define QV_STUB(name)                                                                              \
    extern "C" __attribute__((visibility("default"))) int name() {                                 \
        return 0;                                                                                  \
    }

#ifndef QV_STUB_OMIT_PQconnectdb
// Exports a set of functions that return 0, so that a library lacking one chosen entry point can
// be built. Each name has a guard of its own: defining QV_STUB_OMIT_PQconnectdb drops PQconnectdb
// and leaves the others. C linkage keeps the names unmangled, as a lookup by name needs, and
// default visibility exports them even where the build hides symbols. The signatures are not
// libpq's, so including its header here would make the declarations clash. An entry point newly
// required by the binding needs its own guarded line, or every variant would lack it.
QV_STUB(PQconnectdb)
#endif
#ifndef QV_STUB_OMIT_PQconnectStart
QV_STUB(PQconnectStart)
#endif
#ifndef QV_STUB_OMIT_PQstatus
QV_STUB(PQstatus)
#endif
#ifndef QV_STUB_OMIT_PQtransactionStatus
QV_STUB(PQtransactionStatus)
#endif
#ifndef QV_STUB_OMIT_PQfinish
QV_STUB(PQfinish)
#endif
#ifndef QV_STUB_OMIT_PQserverVersion
QV_STUB(PQserverVersion)
#endif
#ifndef QV_STUB_OMIT_PQdb
QV_STUB(PQdb)
#endif
#ifndef QV_STUB_OMIT_PQuser
QV_STUB(PQuser)
#endif
#ifndef QV_STUB_OMIT_PQpass
QV_STUB(PQpass)
#endif
#ifndef QV_STUB_OMIT_PQhost
QV_STUB(PQhost)
#endif
#ifndef QV_STUB_OMIT_PQport
QV_STUB(PQport)
#endif
#ifndef QV_STUB_OMIT_PQsetNoticeProcessor
QV_STUB(PQsetNoticeProcessor)
#endif
#ifndef QV_STUB_OMIT_PQsendQuery
QV_STUB(PQsendQuery)
#endif
#ifndef QV_STUB_OMIT_PQgetResult
QV_STUB(PQgetResult)
#endif
#ifndef QV_STUB_OMIT_PQconsumeInput
QV_STUB(PQconsumeInput)
#endif
#ifndef QV_STUB_OMIT_PQnotifies
QV_STUB(PQnotifies)
#endif
#ifndef QV_STUB_OMIT_PQfreeNotify
QV_STUB(PQfreeNotify)
#endif
#ifndef QV_STUB_OMIT_PQresultStatus
QV_STUB(PQresultStatus)
#endif
#ifndef QV_STUB_OMIT_PQclear
QV_STUB(PQclear)
#endif
#ifndef QV_STUB_OMIT_PQrequestCancel
QV_STUB(PQrequestCancel)
#endif
#ifndef QV_STUB_OMIT_PQisBusy
QV_STUB(PQisBusy)
#endif
#ifndef QV_STUB_OMIT_PQcmdStatus
QV_STUB(PQcmdStatus)
#endif
#ifndef QV_STUB_OMIT_PQcmdTuples
QV_STUB(PQcmdTuples)
#endif
#ifndef QV_STUB_OMIT_PQntuples
QV_STUB(PQntuples)
#endif
#ifndef QV_STUB_OMIT_PQnfields
QV_STUB(PQnfields)
#endif
#ifndef QV_STUB_OMIT_PQgetvalue
QV_STUB(PQgetvalue)
#endif
#ifndef QV_STUB_OMIT_PQgetlength
QV_STUB(PQgetlength)
#endif
#ifndef QV_STUB_OMIT_PQfnumber
QV_STUB(PQfnumber)
#endif
#ifndef QV_STUB_OMIT_PQfname
QV_STUB(PQfname)
#endif
#ifndef QV_STUB_OMIT_PQfsize
QV_STUB(PQfsize)
#endif
#ifndef QV_STUB_OMIT_PQftype
QV_STUB(PQftype)
#endif
#ifndef QV_STUB_OMIT_PQgetisnull
QV_STUB(PQgetisnull)
#endif
#ifndef QV_STUB_OMIT_PQerrorMessage
QV_STUB(PQerrorMessage)
#endif
#ifndef QV_STUB_OMIT_PQresultErrorMessage
QV_STUB(PQresultErrorMessage)
#endif
#ifndef QV_STUB_OMIT_PQsocket
QV_STUB(PQsocket)
#endif
#ifndef QV_STUB_OMIT_PQparameterStatus
QV_STUB(PQparameterStatus)
#endif
#ifndef QV_STUB_OMIT_PQgetssl
QV_STUB(PQgetssl)
#endif

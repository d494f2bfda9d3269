// The process-wide binding table of libpq's entry points (internal to the client layer).
//
// Pointers are bound by name when the library loads and all cleared when it unloads. Optional
// entry points stay null when the library lacks them; every use tests them first.
#pragma once

#include <libpq-fe.h>

#include "platform/base/wintypes.h"

#undef PQfreeNotify // libpq-fe.h makes it a macro; the library also exports it by this name

// Entry points that a standard libpq does not offer; what the layer expects of them.
typedef int (*PQcurrentNtuples_fn)(PGconn* conn);           // rows of the current result so far
typedef void (*PQsetErrIgnoreFlg_fn)(PGconn* conn, int on); // keep rows received before a cancel
typedef void (*PQfreeNotify_fn)(PGnotify* notify);

enum class PgEntryKind { Required, NeverCalled, Optional };

// clang-format off
// Every entry point in the order it is bound: name, kind. Required and never-called ones must
// all be present, else the library is refused.
#define QV_PQ_ENTRY_POINTS(X)                      \
    X(PQconnectdb,          Required)              \
    X(PQconnectStart,       NeverCalled)           \
    X(PQstatus,             Required)              \
    X(PQtransactionStatus,  Required)              \
    X(PQfinish,             Required)              \
    X(PQserverVersion,      Optional)              \
    X(PQdb,                 Required)              \
    X(PQuser,               Required)              \
    X(PQpass,               NeverCalled)           \
    X(PQhost,               Required)              \
    X(PQport,               Required)              \
    X(PQsetNoticeProcessor, Required)              \
    X(PQsendQuery,          Required)              \
    X(PQgetResult,          Required)              \
    X(PQconsumeInput,       Required)              \
    X(PQnotifies,           NeverCalled)           \
    X(PQfreeNotify,         NeverCalled)           \
    X(PQresultStatus,       Required)              \
    X(PQclear,              Required)              \
    X(PQrequestCancel,      Required)              \
    X(PQisBusy,             Required)              \
    X(PQcmdStatus,          Required)              \
    X(PQcmdTuples,          Required)              \
    X(PQntuples,            Required)              \
    X(PQnfields,            Required)              \
    X(PQgetvalue,           Required)              \
    X(PQgetlength,          Required)              \
    X(PQfnumber,            Required)              \
    X(PQfname,              Required)              \
    X(PQfsize,              Required)              \
    X(PQftype,              Required)              \
    X(PQgetisnull,          Required)              \
    X(PQerrorMessage,       Required)              \
    X(PQresultErrorMessage, Required)              \
    X(PQsocket,             Required)              \
    X(PQparameterStatus,    Required)              \
    X(PQcurrentNtuples,     Optional)              \
    X(PQsetErrIgnoreFlg,    Optional)              \
    X(PQgetssl,             Optional)              \
    X(PQsendQueryParams,    Optional)              \
    X(PQfmod,               Optional)              \
    X(PQsetSingleRowMode,   Optional)              \
    X(PQconninfoParse,      Optional)              \
    X(PQconninfoFree,       Optional)              \
    X(PQfreemem,            Optional)
// clang-format on

// Types of the entry points declared by libpq-fe.h.
// clang-format off
#define QV_PQ_DECLTYPE(name, kind) using name##_decl = decltype(&::name);
#define QV_PQ_STANDARD(X)                                                                         \
    X(PQconnectdb, 0) X(PQconnectStart, 0) X(PQstatus, 0) X(PQtransactionStatus, 0)              \
    X(PQfinish, 0) X(PQserverVersion, 0) X(PQdb, 0) X(PQuser, 0) X(PQpass, 0) X(PQhost, 0)       \
    X(PQport, 0) X(PQsetNoticeProcessor, 0) X(PQsendQuery, 0) X(PQgetResult, 0)                  \
    X(PQconsumeInput, 0) X(PQnotifies, 0) X(PQresultStatus, 0) X(PQclear, 0)                     \
    X(PQrequestCancel, 0) X(PQisBusy, 0) X(PQcmdStatus, 0) X(PQcmdTuples, 0) X(PQntuples, 0)     \
    X(PQnfields, 0) X(PQgetvalue, 0) X(PQgetlength, 0) X(PQfnumber, 0) X(PQfname, 0)             \
    X(PQfsize, 0) X(PQftype, 0) X(PQgetisnull, 0) X(PQerrorMessage, 0)                           \
    X(PQresultErrorMessage, 0) X(PQsocket, 0) X(PQparameterStatus, 0) X(PQgetssl, 0)             \
    X(PQsendQueryParams, 0) X(PQfmod, 0) X(PQsetSingleRowMode, 0) X(PQconninfoParse, 0)        \
    X(PQconninfoFree, 0) X(PQfreemem, 0)
// clang-format on
QV_PQ_STANDARD(QV_PQ_DECLTYPE)
#undef QV_PQ_DECLTYPE
#undef QV_PQ_STANDARD
using PQcurrentNtuples_decl = PQcurrentNtuples_fn;
using PQsetErrIgnoreFlg_decl = PQsetErrIgnoreFlg_fn;
using PQfreeNotify_decl = PQfreeNotify_fn;

struct PgBinding {
    HMODULE module = nullptr;
#define QV_PQ_MEMBER(name, kind) name##_decl name = nullptr;
    QV_PQ_ENTRY_POINTS(QV_PQ_MEMBER)
#undef QV_PQ_MEMBER
};

// The binding; read-only between load and unload, so any thread may read it without a lock.
extern PgBinding g_pq;

// Everything of platform/base in one include: types, constants, strings, conversions, threads.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/dynload.h"
#include "platform/base/msgroute.h"
#include "platform/base/textconv.h"
#include "platform/base/threads.h"
#include "platform/base/winconst.h"
#include "platform/base/wintypes.h"
#include "platform/base/wformat.h"
#include "platform/base/wstr.h"

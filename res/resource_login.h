// Resource ids of the login dialog, the login-information dialog and the About box.
#pragma once

// clang-format off
#define IDC_STATIC_ANY            0xFFFF

// Login dialog
#define IDD_LOGIN_DLG             130
#define IDC_LOGIN_USER            2000
#define IDC_LOGIN_PASSWORD        2002
#define IDC_LOGIN_HOST            2006
#define IDC_LOGIN_DBNAME          2007
#define IDC_LOGIN_PORT            2009
#define IDC_LOGIN_LIST            2010
#define IDC_LOGIN_OPTION          2011
#define IDC_LOGIN_INFO_BUTTON     2205
#define IDC_LOGIN_FILTER          203

// Login-information dialog
#define IDD_CONNECT_INFO_DLG      176
#define IDC_CONNECT_USER          2000
#define IDC_CONNECT_HOST          2006
#define IDC_CONNECT_PORT          2008
#define IDC_CONNECT_LIST          2010
#define IDC_CONNECT_OPTION        2011
#define IDC_CONNECT_NAME          2012
#define IDC_CONNECT_UP            2013
#define IDC_CONNECT_DOWN          2020
#define IDC_CONNECT_DEL           2024
#define IDC_CONNECT_COPY          2025
#define IDC_CONNECT_PASSWORD      2028
#define IDC_CONNECT_DBNAME        3000
#define IDC_CONNECT_ADD           1071

// Context menu of the login filter and its commands
#define IDR_LOGIN_FILTER_MENU     333
#define ID_FILTER_ADD_HISTORY     38005
#define ID_FILTER_REMOVE_HISTORY  38006
#define ID_FILTER_CLEAR           38007
#define ID_FILTER_DELETE          38008
#define ID_FILTER_SELECT_ALL      38009

// About box
#define IDD_ABOUTBOX              100
#define IDC_ABOUT_LINK            2031
#define IDC_ABOUT_VERSION         2108
#define IDI_APP_ICON              128
// clang-format on

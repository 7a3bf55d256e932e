// The spooler's printer events: a printer is initialised when it is installed
// (and again when its stored version is stale), a connection to a remote printer
// is made, or a connection's cached driver is refreshed.
#pragma once

#include "platform/platform.h"

constexpr int PRINTER_EVENT_ADD_CONNECTION = 1;
constexpr int PRINTER_EVENT_DELETE_CONNECTION = 2;
constexpr int PRINTER_EVENT_INITIALIZE = 3;
constexpr int PRINTER_EVENT_DELETE = 4;
constexpr int PRINTER_EVENT_CACHE_REFRESH = 5;

// TRUE, except for a cache refresh that cannot switch to the spooler's identity.
// Each missing piece (printer, description, sibling file, INI write) skips only
// its own steps.
QX_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, int event, DWORD flags, LPARAM parameter);

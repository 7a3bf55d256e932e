// qx-cups-filter: the driver as a CUPS filter (application/pdf to the
// printer's own stream).
#include "tools/cups/cups_filter.h"

int main(int argc, char** argv) { return qxcups::RunFilter(argc, argv); }

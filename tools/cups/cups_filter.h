// The CUPS filter of the driver: prints a PDF or SVG job through the driver
// into standard output, which CUPS's backend sends to the printer.
#pragma once

namespace qxcups {

// CUPS's filter contract: argv is job-id user title copies options [file]
// (without a file the document comes on standard input); the PPD environment
// variable names the queue's PPD. Progress and errors go to standard error as
// "INFO:", "PAGE:" and "ERROR:" lines. Returns 0 when the whole job went out,
// 1 otherwise.
int RunFilter(int argc, char** argv);

}  // namespace qxcups

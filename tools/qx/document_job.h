// qx print of PDF and SVG documents: the paper chosen for the document's pages, the device's
// printable area read from the driver, and the pages read into the calls the player makes.
#pragma once

#include <string>
#include <vector>

#include "tools/jobscript/job_calls.h"

namespace qx {

struct DocumentRequest {
  std::string file;
  std::string pages;      // "1-3,5"; empty: every page
  bool fit = false;       // scale each page onto the printable area
  bool paperSet = false;  // the user chose the paper: keep it
};

// Whether a file is a document the reader takes (by its first bytes: "%PDF", or
// an XML or "<svg" start with an .svg name).
bool IsDocumentFile(const std::string& path);

// Reads the document into `job` for `printer` with the settings record
// `settings` (the whole record, changed in place: the paper that holds the
// first page at its own size, unless the user chose one or asked for --fit).
// False with `error`.
bool ReadDocumentJob(const DocumentRequest& request, const std::u16string& printer,
                     std::vector<unsigned char>& settings, jobscript::Job& job, std::string& error);

}  // namespace qx

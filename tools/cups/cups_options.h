// The options a CUPS queue of the driver offers: the description's paper
// sizes, resolutions, input slots and output bins, colour, and the driver's own
// settings users change at print time. Each choice is a list of settings
// record assignments (member=value, as qx settings set takes them), so the PPD
// qx cups ppd writes and the filter that reads the job's options agree by
// construction.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/description.h"

namespace qxcups {

// Paper geometry of a PageSize choice, in 24.8 points.
struct PaperGeometry {
  std::int32_t width = 0;
  std::int32_t length = 0;
  settings::PointArea imageable{};
};

struct Choice {
  std::string keyword;
  std::string translation;  // in the PPD's encoding
  std::vector<std::string> assignments;
  int descriptionOption = -1;  // the option of the description feature it comes from
  std::optional<PaperGeometry> paper;
  // Whether the job goes to the job binder instead of the printer (a request in
  // the printer's qxw4gl.ini, not a member of the record); unset for others.
  std::optional<bool> jobBinder;
};

struct CupsOption {
  std::string keyword;
  std::string translation;
  bool boolean = false;  // a Boolean option (True/False), else PickOne
  std::vector<Choice> choices;
  std::string defaultChoice;
  int descriptionFeature = -1;  // FeatureAt number of the description feature, -1 for own
  int order = 10;
  // When set, the choice from a job also says the user chose the paper.
  bool choosesPaper = false;
};

// The options for a printer of description `d` whose settings start from the
// whole record `defaults` (its defaults pick each option's default choice).
std::vector<CupsOption> QueueOptions(const settings::Description& d, const unsigned char* defaults);

// The option of that keyword (ASCII case ignored), or null.
const CupsOption* FindOption(const std::vector<CupsOption>& options, std::string_view keyword);
// The choice of that keyword in `option` (ASCII case ignored), or null.
const Choice* FindChoice(const CupsOption& option, std::string_view keyword);

// Sets the record's members as `choice` says. False, with `error`, when a member
// does not take its value (the record may be changed in part).
bool ApplyChoice(const Choice& choice, unsigned char* record, std::string* error);

// Where the generated PPD takes what the description does not hold.
struct PpdSource {
  std::string descriptionFile;  // absolute path the filter loads the description from
  std::string filter = "qx-cups-filter";
  // The folder the filter keeps the queues' stand-in state in (empty: under
  // its TMPDIR).
  std::string stateDir;
  // The folder job-binder files of the queue go to (empty: the driver's own,
  // inside the state folder).
  std::string binderFolder;
};

// The whole PPD text for description `d`.
std::string MakePpd(const settings::Description& d, const unsigned char* defaults,
                    const PpdSource& source);

// Reads what the filter needs of a PPD: each "*DefaultKEY: CHOICE" and the
// description file the generator recorded.
struct PpdDefaults {
  std::vector<std::pair<std::string, std::string>> defaults;
  std::string descriptionFile;
  std::string stateDir;
  std::string binderFolder;
};
PpdDefaults ReadPpdDefaults(std::string_view text);

// Parses CUPS's option text ("a=b c='d e' f") into name/value pairs; a bare
// name is "name=true", "noname" is "name=false".
std::vector<std::pair<std::string, std::string>> ParseJobOptions(std::string_view text);

}  // namespace qxcups

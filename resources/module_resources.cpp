// Gathers the libraries' typed resources into one table.
#include "resources/module_resources.h"

#include <algorithm>
#include <vector>

#include "resources/dialog_templates.h"
#include "resources/font_metric_records.h"
#include "resources/help_strings.h"
#include "resources/string_table.h"

namespace resources {

const QX_RESOURCE_TABLE* ModuleResources() {
  static const std::vector<QX_RESOURCE> typed = [] {
    std::vector<QX_RESOURCE> all;
    for (const QX_RESOURCE& r : FontMetricRecords()) all.push_back(r);
    for (const QX_RESOURCE& r : DialogResources()) all.push_back(r);
    return all;
  }();
  // The messages and the controls' help texts, in one table by number.
  static const std::vector<QX_STRING> strings = [] {
    std::vector<QX_STRING> all(StringTable().begin(), StringTable().end());
    all.insert(all.end(), HelpStrings().begin(), HelpStrings().end());
    std::stable_sort(all.begin(), all.end(),
                     [](const QX_STRING& a, const QX_STRING& b) { return a.id < b.id; });
    return all;
  }();
  static const QX_RESOURCE_TABLE table{typed.data(), typed.size(), strings.data(), strings.size()};
  return &table;
}

}  // namespace resources

// Gathers the libraries' typed resources into one table.
#include "resources/module_resources.h"

#include <vector>

#include "resources/dialog_templates.h"
#include "resources/font_metric_records.h"
#include "resources/string_table.h"

namespace resources {

const QX_RESOURCE_TABLE* ModuleResources() {
  static const std::vector<QX_RESOURCE> typed = [] {
    std::vector<QX_RESOURCE> all;
    for (const QX_RESOURCE& r : FontMetricRecords()) all.push_back(r);
    for (const QX_RESOURCE& r : DialogResources()) all.push_back(r);
    return all;
  }();
  static const QX_RESOURCE_TABLE table = [] {
    std::span<const QX_STRING> strings = StringTable();
    return QX_RESOURCE_TABLE{typed.data(), typed.size(), strings.data(), strings.size()};
  }();
  return &table;
}

}  // namespace resources

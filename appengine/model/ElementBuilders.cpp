#include "appengine/model/ElementBuilders.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

CParamInfo BooleanInfo(const std::string& name, double value, const char* texts) {
  return CParamInfo(DataModel::kBoolean, 0, 1, value, name.c_str(), nullptr, nullptr,
                    new DataModel::Objects::CEnumToText(texts, 0));
}

void RegisterBuilderTable(CSkinModelFactory& factory,
                          std::initializer_list<std::pair<const char*, FElementBuilder>> table) {
  for (const auto& [element, builder] : table) {
    factory.GetParser().RegisterBeginElementHandler(
        element,
        [&factory, builder = builder](const IConstNamedAttributes& a) { return builder(factory, a); });
  }
}

std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> items;
  if (!text) return items;
  std::string item;
  for (const char* p = text;; ++p) {
    if (*p == ';' || *p == '\0') {
      items.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item.push_back(*p);
    }
  }
  return items;
}

}  // namespace Wexel::AppEngine

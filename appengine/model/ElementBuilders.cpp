/*
 * Turns tables of element names and builder functions into parser handlers bound to one model
 * factory, and makes the boolean descriptions and ';' lists that builders use.
 */
#include "appengine/model/ElementBuilders.h"

#include "appengine/model/ModelActions.h"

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
    // The builder is copied into the handler because the table is gone once registration returns;
    // the factory is held by reference and must outlive its parser's handlers.
    factory.GetParser().RegisterBeginElementHandler(
        element,
        [&factory, builder = builder](const IConstNamedAttributes& a) { return builder(factory, a); });
  }
}

std::vector<std::string> SplitList(const char* text) {
  // An empty text is one empty item here, where the actions' lists read none.
  if (text && !*text) return {""};
  return ModelActions::SplitList(text, true);
}

}  // namespace Wexel::AppEngine

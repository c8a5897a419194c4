// The text and custom-property elements: writable strings and properties, and the
// selectors that show one of several strings or properties chosen by an index.
#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureString.h"
#include "datamodel/ConstCaptureObjectSelector.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/EmptyDynamicPropertyValue.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using namespace DataModel::Objects;
using CStringSelector = TConstCaptureObjectSelector<const char*, DataModel::IConstStringInfo, CStringInfo>;
using CPropertySelector =
    TConstCaptureObjectSelector<const IDynamicPropertyValue&, DataModel::IConstCustomPropertyInfo,
                                CCustomPropertyInfo>;

namespace {

bool StartString(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create string, id field is empty.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* text = new CCaptureString();
  // The description is read first because the starting value on the next line is taken from its
  // default.
  const bool described = f.ReadStringDescription(text->GetInfoObject(), a, nullptr);
  text->SetValue(text->GetInfo().GetDefaultValue());
  f.GetSkinModel()->AddString(id, text, &f.GetRequiredObjects(), 1);
  f.ApplyPersistenceFlags(id, a);
  // The string is in the model even when its description was faulty. The result only tells the
  // parser about the fault.
  return described;
}

bool StartProperty(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create property, id field is empty.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* property = new CCaptureCustomProperty();
  // Unlike a string, a property is given no starting value here: only its descriptive attributes
  // are read.
  const bool described = f.ReadObjectInfoAttributes(property->GetInfoObject(), a, nullptr);
  f.GetSkinModel()->AddCustomProperty(id, property, &f.GetRequiredObjects(), 1);
  f.ApplyPersistenceFlags(id, a);
  return described;
}

// The candidates of a selector, each bound at the link step, and *id*.selected_index.
template <class TSelector, class TCandidate>
bool ReadSelection(CSkinModelFactory& f, TSelector* selector, const IConstNamedAttributes& a, const char* id,
                   const char* list, const char* emptyMessage) {
  // The caller chooses the attribute that holds the list, so one function serves both selectors.
  const char* ids = a.GetAttribute(list);
  // The selector is already in the model at this point. Without a list it gets neither candidates
  // nor an index parameter.
  if (IsEmptyText(ids)) {
    f.ReportError(emptyMessage);
    return false;
  }
  const std::vector<std::string> items = SplitList(ids);
  // Queued in list order, one command for each identifier, so candidates may be declared after the
  // selector.
  for (const std::string& item : items) {
    f.AddLinkCommand(new TConnectCommand<TSelector, TCandidate>(f.GetLookup(), selector,
                                                                &TSelector::AddCandidate, item.c_str()));
  }
  // For a selector called "title" the parameter is "title.selected_index".
  const std::string subId = std::string(id) + ".selected_index";
  // Only the index parameter is skipped here. The candidates were queued above, so the selector
  // works without it.
  if (!f.IsRequired(subId.c_str())) return true;
  // With three candidates the limits are -1 and 2. The count is turned into a double before 1 is
  // taken off, so an empty list gives -1 and not a huge unsigned number.
  CParamInfo info(DataModel::kInteger, -1, static_cast<double>(items.size()) - 1, 0, subId.c_str());
  const bool ok = f.ReadSubObjectInfoAttributes(info, a, "selected_index");
  // Holds no index of its own: it reads and writes the selector's, and takes the selector's change
  // events as its own signal. The selector must therefore live as long as this setting is used.
  auto* index = new TSetting<TSelector, int>(
      selector, [](TSelector& s) { return s.GetSelectedIndex(); },
      [](TSelector& s, int v) { s.SetSelectedIndex(v); }, &selector->GetValueChangedEvents());
  index->GetInfoObject().CopyFrom(info);
  // The parameter is added even when its attributes were faulty, because the earlier result is
  // tested last.
  return f.GetSkinModel()->AddParam(subId.c_str(), index, &f.GetRequiredObjects(), 1) && ok;
}

bool StartStringSelector(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create string selector, id field is empty.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* selector = new CStringSelector("");
  // Registered before the candidates are read, so that no queued command can point at a refused
  // selector.
  if (!f.GetSkinModel()->AddConnectedConstString(id, selector, &f.GetRequiredObjects(), 1)) return false;
  return ReadSelection<CStringSelector, IConstCaptureString>(
      f, selector, a, id, "string_ids", "Cannot create string selector, string_ids field is empty.");
}

bool StartPropertySelector(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  // One shared value for all property selectors. It is static because the selector works with a
  // reference to it, which a local object would leave dangling after the return.
  static const CEmptyDynamicPropertyValue kNothing;
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create property selector, id field is empty.");
    return false;
  }
  if (!f.IsRequired(id)) return true;
  auto* selector = new CPropertySelector(kNothing);
  ISkinModel& model = *f.GetSkinModel();
  // Only a kept selector goes on the disconnect list: a refused one is destroyed.
  const bool taken = model.GetObjectsDictionary().GetObject(id) != nullptr;
  if (!model.AddConstCustomProperty(id, selector, &f.GetRequiredObjects(), 1)) return false;
  // Ownership is 0 here, as the selector was already handed over with 1 in the call above.
  if (!taken) model.AddDisconnectable(selector, 0);
  return ReadSelection<CPropertySelector, IConstCaptureCustomProperty>(
      f, selector, a, id, "object_ids", "Cannot create property selector, custom_prop_ids field is empty.");
}

}  // namespace

// Ties the two writable elements and the two selectors to their builders.
void RegisterStringBuilders(CSkinModelFactory& factory) {
  RegisterBuilderTable(factory, {
                                    {"STRING", &StartString},
                                    {"PROPERTY", &StartProperty},
                                    {"CONST_STRING_SELECTOR", &StartStringSelector},
                                    {"CONST_PROPERTY_SELECTOR", &StartPropertySelector},
                                });
}

}  // namespace Wexel::AppEngine

/*
 * Lets a skin nest another skin, as a widget or as a window of its own. In the first pass a
 * temporary widget pre-parses the nested source against the parent's required objects. In the
 * second pass a lasting widget joins the parent's tree, its source is selected, and the load is
 * queued until the parent has opened. Properties named after the element's id then let the parent
 * model watch and steer the nested skin.
 */
#include "appengine/skinui/load/SubSkinElements.h"

#include <filesystem>
#include <string>

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/elements/SkinRootElements.h"
#include "appengine/skinui/load/SkinUIElementTables.h"
#include "appengine/skinui/load/SubSkinWidget.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/StringInfo.h"

namespace Wexel::AppEngine::SkinUI {

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;
using W = CGUISubSkinLightWidget;

namespace {

// For a current file such as skins/main/a.wexml this gives skins/main. Without a file, as with
// markup given as text, the parser's base directory is used, or an empty string if there is none.
std::string DeclaringFolder(CSkinUIElementsHandler& h) {
  const char* file = h.GetParser().GetCurrentFile();
  if (file && *file) return std::filesystem::path(file).parent_path().string();
  const char* base = h.GetParser().GetBaseDirectory();
  return base ? base : "";
}

// Variables, templates and defines of the parent unless the element refuses them.
int ImportFlags(const IConstNamedAttributes& a) {
  return CSkinParserContext::ReadImportFlags(
      a, CSkinParserContext::kCopyLocation | CSkinParserContext::kCopyVariables |
             CSkinParserContext::kCopyTemplates | CSkinParserContext::kCopyDefinitions);
}

// Returns a widget the caller must take over: PreParseWexml holds it in a unique_ptr,
// BeginWexmlWidget gives it to the container.
W* MakeWidget(CSkinUIElementsHandler& h, const IConstNamedAttributes& a, const CHandlerState& state) {
  // A parent host, where there is one, takes precedence over the handler's own host.
  ISkinUI& host = h.GetParentHost() ? *h.GetParentHost() : h.GetHost();
  auto* widget =
      new W(host, state, h.GetParser().CopyContext(ImportFlags(a)), h.GetResources(), DeclaringFolder(h));
  // Each action factory is cloned, so the widget gets its own copy instead of sharing the
  // parent's.
  h.GetModelFactory().ForEachApplicationAction([widget](const char* name, ICustomActionFactory& type) {
    widget->AddActionFactory(name, type.Clone());
  });
  for (const auto& [name, element] : h.GetCustomElements()) widget->AddCustomElement(name.c_str(), element);
  widget->SetRootPath(a.GetAttribute("root_path"));
  return widget;
}

bool PreParseWexml(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  const std::string src = AttributeText(a, "src");
  const std::string markup = AttributeText(a, "innerWEXML");
  // The result comes from the drag-and-drop attributes alone; the outcome of the nested pre-parse
  // does not change it.
  bool ok = PreParseDragDrop(h, a);
  if (src.empty() && markup.empty()) return ok;
  std::unique_ptr<W> probe(MakeWidget(h, a, CHandlerState()));
  // When both attributes are given, src wins over innerWEXML. BeginWexmlWidget chooses the same
  // way, so both passes look at the same source.
  probe->PreParse(src.empty() ? markup : src, src.empty() ? W::kInline : W::kFile,
                  h.GetModelFactory().GetRequiredObjects());
  return ok;
}

class CLoadIfNeeded : public Core::TIReturnCommand<bool> {
 public:
  // Holds only a reference, so the widget must outlive the queued command.
  explicit CLoadIfNeeded(W& widget) : m_widget(widget) {}
  bool Execute() override {
    m_widget.LoadIfNeeded();
    return true;
  }

 private:
  W& m_widget;
};

using TText = DataModel::TCaptureValueWrapper<W, DataModel::IConstStringInfo, DataModel::Objects::CStringInfo,
                                              const char*, const char*>;
using TNumber = DataModel::TCaptureValueWrapper<W, DataModel::IConstParamInfo, CParamInfo, double, double>;
using TConstNumber = DataModel::TConstCaptureValueWrapper<W, DataModel::IConstParamInfo, CParamInfo, double>;

// One wrapper type serves both sources: index is captured by value and selects the getter, the
// event and the kind of load. Writing the string from the model requests a load at once, with null
// taken as empty text.
bool ExposeSource(CSkinModelFactory& f, W& widget, const std::string& name, int index,
                  const std::string& src) {
  auto* wrapper = new TText(
      &widget, [index](W& w) { return index == W::kFile ? w.GetFileSource() : w.GetInlineSource(); },
      [index](W& w, const char* text) { w.RequestLoad(text ? text : "", index, nullptr); },
      index == W::kFile ? &widget.GetFileEvents() : &widget.GetInlineEvents());
  DataModel::Objects::CStringInfo info(name.c_str());
  info.SetDefaultValue(src.c_str());
  wrapper->GetInfoObject().Assign(info);
  return f.GetSkinModel()->AddString(name.c_str(), wrapper, &f.GetRequiredObjects(), 1);
}

bool Expose(CSkinModelFactory& f, W& widget, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  // Without an id there is no name to expose anything under. That is allowed, so it counts as
  // success.
  if (!id || !*id) return true;
  const std::string base = id;
  const std::string src = AttributeText(a, "src");
  bool ok = true;
  // The call stands left of "&& ok", so one failure does not keep the remaining properties from
  // being added. With id "sub", the name tested here is "sub.src", and it is added only if
  // something requires it.
  if (f.IsRequired((base + ".src").c_str())) ok = ExposeSource(f, widget, base + ".src", W::kFile, src) && ok;
  if (f.IsRequired((base + ".innerWEXML").c_str()))
    ok = ExposeSource(f, widget, base + ".innerWEXML", W::kInline, src) && ok;
  if (const std::string name = base + ".load_enabled"; f.IsRequired(name.c_str())) {
    auto* wrapper = new TNumber(
        &widget, [](W& w) { return w.IsLoadEnabled() ? 1.0 : 0.0; },
        [](W& w, double v) { w.SetLoadEnabled(DataModel::ConvertNumberTo<bool>(v)); });
    // The default is the widget's present setting, so BeginWexmlWidget must apply the load_enabled
    // attribute before it calls Expose.
    wrapper->GetInfoObject().CopyFrom(CParamInfo(DataModel::kBoolean, 0, 1, widget.IsLoadEnabled() ? 1 : 0,
                                                 "Load Enabled", nullptr, nullptr,
                                                 new DataModel::Objects::CEnumToText("Disabled;Enabled", 0)));
    ok = f.GetSkinModel()->AddParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && ok;
  }
  // Unlike the other properties, this one does not depend on IsRequired: the attribute alone
  // decides, since the data must be saved even if no element refers to it.
  if (IsTrue(a.GetAttribute("persistent"))) {
    const std::string name = base + ".persistent_data";
    ISkinModel& model = *f.GetSkinModel();
    // No folder beyond the declaring skin's: a stored state names no other skin.
    auto* wrapper = new CSubSkinPersistentWrapper(&widget, {}, f.GetMessageLog());
    ok = model.AddCustomProperty(name.c_str(), wrapper, nullptr, 1) && ok;
    model.AddDisconnectable(wrapper, 0);
    // Looks the property up by name, so it has to follow AddCustomProperty.
    ok = model.AddToPersistentObjects(name.c_str(), model.GetObjectsDictionary().GetObject(name.c_str()),
                                      true) &&
         ok;
  }
  if (const std::string name = base + ".loaded"; f.IsRequired(name.c_str())) {
    // Has a getter but no setter: the model can follow the loaded state through its event but
    // cannot change it.
    auto* wrapper = new TConstNumber(
        &widget, [](W& w) { return w.IsLoaded() ? 1.0 : 0.0; }, &widget.GetLoadedChangedEvents());
    wrapper->GetInfoObject().CopyFrom(
        CParamInfo(DataModel::kBoolean, 0, 1, 0, "Loaded", nullptr, nullptr,
                   new DataModel::Objects::CEnumToText("Not loaded;Loaded", 0)));
    ok = f.GetSkinModel()->AddConstParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && ok;
  }
  return ok;
}

bool BeginWexmlWidget(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  // Must come first: the container fetched next is the parent in force after BeginWidget.
  if (!BeginWidget(h, a)) return false;
  GUI::ILightWidget* container = h.GetCurrentParents().lightWidget;
  if (!container) return false;
  // The handler state is copied now because the nested skin loads later, when the parser has moved
  // on to other elements.
  CHandlerState state;
  h.GetState(state);
  W* widget = MakeWidget(h, a, state);
  // The container owns it; the nested skin's root cell goes into the container's cell.
  container->AddChild(widget, 1, nullptr);
  h.GetHost().AddLightWidget(widget);
  const std::string src = AttributeText(a, "src");
  const std::string markup = AttributeText(a, "innerWEXML");
  widget->Declare(src, markup);
  // With neither source given, nothing is selected or queued. The widget still exists and is
  // exposed, so a source can be written to it later.
  if (!src.empty() || !markup.empty()) {
    widget->Select(src.empty() ? W::kInline : W::kFile, src.empty() ? markup : src);
    widget->SetLoadEnabled(!IsFalse(a.GetAttribute("load_enabled")));
    // Queued after the source and the load setting are in place, since LoadIfNeeded runs only when
    // the parent's open commands execute.
    h.AddPostOpenCommand(new CLoadIfNeeded(*widget));
  }
  // Disconnected with the model, before the widgets go: no load runs after that.
  h.GetModelFactory().GetSkinModel()->AddDisconnectable(widget, 0);
  return Expose(h.GetModelFactory(), *widget, a);
}

}  // namespace

// Both elements share one handler here, as the first pass builds no window. The lambdas capture h
// by reference, so it must live as long as the parser may call them.
void RegisterSubSkinPreParse(CSkinUIElementsHandler& h) {
  for (const char* name : {"WEXML_WIDGET", "WEXML_WINDOW"}) {
    h.GetParser().RegisterBeginElementHandler(
        name, [&h](const IConstNamedAttributes& a) { return PreParseWexml(h, a); });
  }
}

void RegisterSubSkinElements(CSkinUIElementsHandler& h) {
  h.RegisterFramedElement(
      "WEXML_WIDGET", [&h](const IConstNamedAttributes& a) { return BeginWexmlWidget(h, a); },
      [&h] { return EndWidget(h); });
  h.RegisterFramedElement(
      "WEXML_WINDOW",
      [&h](const IConstNamedAttributes& a) { return BeginWindowWith(h, a, &BeginWexmlWidget); },
      [&h] { return h.EndWindow(); });
}

}  // namespace Wexel::AppEngine::SkinUI

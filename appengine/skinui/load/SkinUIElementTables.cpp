/*
 * Connects element names to their handlers for the two passes over a skin. The pre-parse pass
 * builds no widgets; it gathers the identifiers that elements refer to, so the model factory knows
 * which objects are required. The build pass registers the element families that make the widgets,
 * and turns the recorded content of COLLECTION and FOREACH into item factories. Those factories
 * call RegisterBuildElements again for each item's own handler, so an item's content knows the
 * same elements as the skin around it. In both passes the application's elements are registered
 * last.
 */
#include "appengine/skinui/load/SkinUIElementTables.h"

#include <cstring>

#include "appengine/document/TemplateNode.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/SkinElements.h"
#include "appengine/skinui/elements/SkinRootElements.h"
#include "appengine/skinui/load/SkinUICollectionItemFactory.h"
#include "appengine/skinui/load/SubSkinElements.h"

namespace Wexel::AppEngine::SkinUI {

using Containers::IConstNamedAttributes;
using H = CSkinUIElementsHandler;

namespace {

// Every built-in element family of the widget pass, in the order they register.
constexpr void (*kBuildFamilies[])(H&) = {
    &RegisterLayoutCellElements, &RegisterInlineSvgElement, &RegisterImageAndCanvasElements,
    &RegisterMenuElements,       &RegisterFontElement,      &RegisterContainerElements,
    &RegisterSubSkinElements,
};

// Hands the named attributes to the model factory as references to objects. The result is true on
// either path, so this step does not stop the parse.
bool PreParseIds(H& h, const IConstNamedAttributes& attributes, const std::vector<const char*>& names,
                 bool dragDrop) {
  for (const char* name : names) h.GetModelFactory().RequireAttribute(attributes, name);
  return dragDrop ? PreParseDragDrop(h, attributes) : true;
}

void RegisterPreParseTable(H& h) {
  using A = const IConstNamedAttributes&;
  CSkinParser& p = h.GetParser();
  // One row serves all elements that keep identifiers in the same attributes. An element added to
  // the build pass needs its identifier attributes listed here too, or the pre-parse pass does not
  // gather them.
  struct CRow {
    std::vector<const char*> elements;
    std::vector<const char*> ids;
    bool dragDrop;
  };
  const std::vector<CRow> rows = {
      {{"WEXML_WIDGET", "WEXML_WINDOW", "IMAGE_GROUP_BOX", "WINDOW", "WIDGET", "svg", "IMAGE"}, {}, true},
      {{"TEXT", "TEXT_FIELD", "TEXT_EDIT_BOX", "TOOLTIP"}, {"string_id"}, true},
      {{"IMAGE_PARAM_BUTTON", "IMAGE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_TOGGLE_SWITCH",
        "IMAGE_PARAM_SLIDER", "INVISIBLE_PARAM_SLIDER", "IMAGE_PARAM_METER", "IMAGE_PARAM_LINEAR_METER",
        "IMAGE_PARAM_KNOB", "INVISIBLE_PARAM_KNOB", "IMAGE_PARAM_MENU_BUTTON", "INVISIBLE_PARAM_MENU_BUTTON",
        "PARAM_TEXT", "PARAM_TEXT_EDIT_BOX", "INVISIBLE_PARAM_BUTTON", "PARAM_TEXT_CONTROL", "PARAM_TOOLTIP",
        "SYSTEM_PARAM_CHECKBOX", "SYSTEM_PARAM_DROPDOWN_LIST"},
       {"param_id"},
       true},
      {{"XYZ_PARAM_SCRATCH_PAD", "XYZ_IMAGE_PARAM_JOYSTICK", "XYZ_PARAM_CLICK_PAD", "XY_PARAM_PAD"},
       {"x_param_id", "y_param_id", "z_param_id"},
       true},
      {{"XY_ZOOM_SELECT_PAD"},
       {"x_param_id", "y_param_id", "x_zoom_param_id", "y_zoom_param_id", "x_offset_param_id",
        "y_offset_param_id"},
       true},
      {{"COLOR_SCALE", "RULER"}, {"param_info_id"}, true},
      {{"GRID", "GRID_3D"}, {"x_param_info_id", "y_param_info_id", "z_param_info_id"}, true},
      {{"CURVE_GRAPH", "CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE", "CURVE_OVER_TIME_COLOR_MAP"},
       {"curve_id"},
       true},
      {{"XY_CURVES_GRAPH", "XY_CURVES_3D"}, {"x_curve_id", "y_curve_id"}, true},
      {{"SURFACE_COLORMAP_2DPLOT", "COLOR_SURFACE_3D"}, {"surface_id"}, true},
      {{"IMAGE_ACTION_BUTTON", "INVISIBLE_ACTION_BUTTON", "SYSTEM_ACTION_BUTTON"},
       {"action_id", "action", "right_click_action_id"},
       true},
      {{"MENU_ITEM"}, {"action_id", "action", "right_click_action_id", "checked_param_id"}, true},
      {{"FILE_SELECT_MENU"},
       {"file_path_string_id", "file_name_string_id", "root_path_index_param_id", "checked_param_id"},
       false},
  };
  for (const CRow& row : rows) {
    for (const char* element : row.elements) {
      // The lambda copies the id list because the rows are gone when this function returns; the
      // copied pointers stay valid since they point at string literals. The handler is held by
      // reference and must outlive the parser's use of these entries.
      p.RegisterBeginElementHandler(
          element, [&h, ids = row.ids, dd = row.dragDrop](A a) { return PreParseIds(h, a, ids, dd); });
    }
  }
  // These three take their identifiers from something other than a plain id attribute: a
  // "requires" list, or names derived from the element's own id.
  p.RegisterBeginElementHandler("CANVAS", [&h](A a) { return PreParseRequires(h, a, true); });
  p.RegisterBeginElementHandler("GL_OBJECT_3D", [&h](A a) { return PreParseRequires(h, a, false); });
  p.RegisterBeginElementHandler("VIEW_3D", [&h](A a) { return PreParseView3D(h, a); });
}

// The application's elements after the built-in ones, so that theirs stand.
void RegisterCustomElements(H& h, bool preParse) {
  for (const auto& [name, element] : h.GetCustomElements()) {
    // A plain local, since a lambda cannot capture a structured binding before C++20.
    ISkinCustomElement* custom = element;
    if (preParse) {
      h.GetParser().RegisterBeginElementHandler(name.c_str(), [&h, custom](const IConstNamedAttributes& a) {
        // Evaluated before the element's own PreParse, so the drag and drop identifiers are
        // gathered even if that fails.
        const bool ids = PreParseDragDrop(h, a);
        return custom->PreParse(h, a) && ids;
      });
      // Nothing is left to do at the end tag in this pass; the element's End belongs to the build
      // pass.
      h.GetParser().RegisterEndElementHandler(name.c_str(), [] { return true; });
      continue;
    }
    h.RegisterFramedElement(
        name.c_str(), [&h, custom](const IConstNamedAttributes& a) { return custom->Begin(h, a); },
        [&h, custom] { return custom->End(h); });
  }
}

// ---- COLLECTION and FOREACH in the widget pass

// Null when the element recorded nothing.
CSkinUICollectionItemFactory* MakeItemFactory(H& h) {
  void* owner = nullptr;
  // Ends the recording before the test for emptiness, so an empty collection does not leave the
  // parser recording.
  std::unique_ptr<IParsedTemplate> content(h.GetParser().EndRecording(&owner));
  auto* root = dynamic_cast<CTemplateRootNode*>(content.get());
  if (!content || (root && root->GetChildCount() == 0)) return nullptr;
  // Taken at the end tag, this becomes entry 0 of the factory's states: the first item continues
  // where the handler stands now.
  CHandlerState state;
  h.GetState(state);
  // When the handler has a parent host, the items are created under that one instead of the
  // handler's own skin.
  ISkinUI& host = h.GetParentHost() ? *h.GetParentHost() : h.GetHost();
  CSkinModelFactory& f = h.GetModelFactory();
  auto* factory =
      new CSkinUICollectionItemFactory(host, content.release(), h.GetParser().CopyContext(f.GetImportFlags()),
                                       h.GetMessageLog(), h.GetResources(), state);
  // The new factory owns its action factories, so it gets clones and does not depend on this
  // handler's. Custom elements are passed as plain pointers, shared by all items.
  f.ForEachApplicationAction([factory](const char* name, ICustomActionFactory& type) {
    factory->AddActionFactory(name, type.Clone());
  });
  for (const auto& [name, element] : h.GetCustomElements()) factory->AddCustomElement(name.c_str(), element);
  return factory;
}

}  // namespace

// The model's own handlers come first, then the widget elements, then nested skins, and the
// application's elements last.
void RegisterPreParseElements(H& h) {
  h.GetModelFactory().RegisterPreParseHandlers();
  RegisterPreParseTable(h);
  RegisterSubSkinPreParse(h);
  RegisterCustomElements(h, true);
}

// Used for a whole skin and, by the collection item factory, for each single item. Action
// factories and custom elements must already be known to the handler. An empty COLLECTION or
// FOREACH passes null to the attach call.
void RegisterBuildElements(H& h) {
  CSkinModelFactory& f = h.GetModelFactory();
  f.RegisterBuildHandlers();
  // The model factory's COLLECTION and FOREACH begin the collections; their content
  // becomes widgets here.
  h.GetParser().RegisterEndElementHandler(
      "COLLECTION", [&h] { return h.GetModelFactory().AttachCollectionItemFactory(MakeItemFactory(h)); });
  h.GetParser().RegisterEndElementHandler(
      "FOREACH", [&h] { return h.GetModelFactory().AttachForEachItemFactory(MakeItemFactory(h)); });
  for (auto family : kBuildFamilies) family(h);
  RegisterCustomElements(h, false);
}

// The dropped file attributes count only together with "drop_target_ids": without it, a
// "dropped_file_name_string_ids" list is not read at all. With it, "alive" is exposed as well.
bool PreParseDragDrop(H& h, const IConstNamedAttributes& attributes) {
  CSkinModelFactory& f = h.GetModelFactory();
  f.AddIdentifierList(attributes.GetAttribute("drag_source_ids"));
  if (const char* targets = attributes.GetAttribute("drop_target_ids")) {
    f.AddIdentifierList(targets);
    f.GetRequiredObjects().Expose("alive");
    f.AddIdentifierList(attributes.GetAttribute("dropped_file_name_string_ids"));
    f.AddIdentifierList(attributes.GetAttribute("dropped_file_path_string_ids"));
  }
  return true;
}

// The list goes into two sets: the objects the skin requires and the ones its scripts may see. An
// id entered in the first alone would exist but stay hidden from scripts.
bool PreParseRequires(H& h, const IConstNamedAttributes& attributes, bool dragDrop) {
  CSkinModelFactory& f = h.GetModelFactory();
  const char* required = attributes.GetAttribute("requires");
  f.AddIdentifierList(required);
  // Scripts see only what the model factory's script table names.
  f.AddIdentifierList(required, f.GetExposedObjects());
  return dragDrop ? PreParseDragDrop(h, attributes) : true;
}

// A view with the id "cam" and a true "persistent_viewpoint" exposes six names, from
// "cam.transform.tx" to "cam.transform.rz". Without an id or with the flag off there is nothing to
// keep, which is not an error.
bool PreParseView3D(H& h, const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (!id || !*id || !IsTrue(attributes.GetAttribute("persistent_viewpoint"))) return true;
  for (const char* suffix : {".transform.tx", ".transform.ty", ".transform.tz", ".transform.rx",
                             ".transform.ry", ".transform.rz"}) {
    h.GetModelFactory().GetRequiredObjects().Expose((std::string(id) + suffix).c_str());
  }
  return true;
}

}  // namespace Wexel::AppEngine::SkinUI

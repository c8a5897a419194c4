// The element tables of both passes: what each UI element records in pass 1, and the
// elements this handler builds itself in pass 2.
#include <cstring>

#include "appengine/document/TemplateNode.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/SkinRootElements.h"
#include "appengine/skinui/load/SkinUICollectionItemFactory.h"
#include "appengine/skinui/load/SkinUIElementsHandler.h"
#include "appengine/skinui/subskins/SubSkinElements.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

void CSkinUIElementsHandler::RegisterUIPreParseHandlers() {
  m_modelFactory.RegisterPreParseHandlers();
  RegisterPreParseTable();
  SkinUI::RegisterSubSkinPreParse(*this);
  RegisterCustomElements(true);
}

void CSkinUIElementsHandler::RegisterUIBuildHandlers() {
  m_modelFactory.RegisterBuildHandlers();
  // The model factory's COLLECTION and FOREACH begin the collections; their content
  // becomes widgets here.
  m_parser->RegisterEndElementHandler("COLLECTION", this, &CSkinUIElementsHandler::EndCollection);
  m_parser->RegisterEndElementHandler("FOREACH", this, &CSkinUIElementsHandler::EndForEach);
  RegisterLayoutCellElements();
  RegisterInlineSvgElement();
  RegisterImageAndCanvasElements();
  RegisterMenuElements();
  RegisterFontElement();
  SkinUI::RegisterContainerElements(*this);
  SkinUI::RegisterSubSkinElements(*this);
  RegisterCustomElements(false);
}

bool CSkinUIElementsHandler::PreParseDragDrop(const IConstNamedAttributes& attributes) {
  m_modelFactory.AddIdentifierList(attributes.GetAttribute("drag_source_ids"));
  if (const char* targets = attributes.GetAttribute("drop_target_ids")) {
    m_modelFactory.AddIdentifierList(targets);
    m_modelFactory.GetRequiredObjects().Expose("alive");
    m_modelFactory.AddIdentifierList(attributes.GetAttribute("dropped_file_name_string_ids"));
    m_modelFactory.AddIdentifierList(attributes.GetAttribute("dropped_file_path_string_ids"));
  }
  return true;
}

bool CSkinUIElementsHandler::PreParseIds(const IConstNamedAttributes& attributes,
                                         const std::vector<const char*>& names, bool dragDrop) {
  for (const char* name : names) m_modelFactory.RequireAttribute(attributes, name);
  return dragDrop ? PreParseDragDrop(attributes) : true;
}

bool CSkinUIElementsHandler::PreParseRequires(const IConstNamedAttributes& attributes, bool dragDrop) {
  const char* required = attributes.GetAttribute("requires");
  m_modelFactory.AddIdentifierList(required);
  // Scripts see only what the model factory's script table names.
  m_modelFactory.AddIdentifierList(required, m_modelFactory.GetExposedObjects());
  return dragDrop ? PreParseDragDrop(attributes) : true;
}

bool CSkinUIElementsHandler::PreParseView3D(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (!id || !*id || !SkinUI::IsTrue(attributes.GetAttribute("persistent_viewpoint"))) return true;
  for (const char* suffix : {".transform.tx", ".transform.ty", ".transform.tz", ".transform.rx",
                             ".transform.ry", ".transform.rz"}) {
    m_modelFactory.GetRequiredObjects().Expose((std::string(id) + suffix).c_str());
  }
  return true;
}

void CSkinUIElementsHandler::RegisterPreParseTable() {
  using A = const IConstNamedAttributes&;
  CSkinParser& p = *m_parser;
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
      p.RegisterBeginElementHandler(
          element, [this, ids = row.ids, dd = row.dragDrop](A a) { return PreParseIds(a, ids, dd); });
    }
  }
  p.RegisterBeginElementHandler("CANVAS", [this](A a) { return PreParseRequires(a, true); });
  p.RegisterBeginElementHandler("GL_OBJECT_3D", [this](A a) { return PreParseRequires(a, false); });
  p.RegisterBeginElementHandler("VIEW_3D", this, &CSkinUIElementsHandler::PreParseView3D);
}

// ---- COLLECTION and FOREACH in the widget pass

class CSkinUIElementsHandler::CItemFactoryMaker {
 public:
  // Null when the element recorded nothing.
  static CSkinUICollectionItemFactory* Make(CSkinUIElementsHandler& handler) {
    void* owner = nullptr;
    std::unique_ptr<IParsedTemplate> content(handler.m_parser->EndRecording(&owner));
    auto* root = dynamic_cast<CTemplateRootNode*>(content.get());
    if (!content || (root && root->GetChildCount() == 0)) return nullptr;
    CHandlerState state;
    handler.GetState(state);
    ISkinUI& host = handler.m_parentHost ? *handler.m_parentHost : *handler.m_host;
    auto* factory = new CSkinUICollectionItemFactory(
        host, content.release(), handler.m_parser->CopyContext(handler.m_modelFactory.GetImportFlags()),
        handler.m_log, handler.m_resources, state);
    handler.m_modelFactory.ForEachApplicationAction([factory](const char* name, ICustomActionFactory& type) {
      factory->AddActionFactory(name, type.Clone());
    });
    for (auto& [name, element] : handler.m_customElements) factory->AddCustomElement(name.c_str(), element);
    return factory;
  }
};

bool CSkinUIElementsHandler::EndCollection() {
  return m_modelFactory.AttachCollectionItemFactory(CItemFactoryMaker::Make(*this));
}

bool CSkinUIElementsHandler::EndForEach() {
  return m_modelFactory.AttachForEachItemFactory(CItemFactoryMaker::Make(*this));
}

}  // namespace Wexel::AppEngine

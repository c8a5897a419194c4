/*
 * Loads a skin by parsing the same markup twice with different handlers on one parser. PreParse
 * registers the recording handlers; Parse then swaps in the building ones, and StartSkin and
 * EndSkin open and close the root element around the content. m_modelParsed links the passes: it
 * takes the result of pass 1, lets pass 2 run, and is cleared afterwards. The parse entries run
 * pass 1 themselves when it is missing.
 */
#include "appengine/skinui/load/SkinUIFactory.h"

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/SkinRootElements.h"
#include "appengine/skinui/handler/WidgetAttributes.h"
#include "appengine/skinui/load/SkinUIElementTables.h"
#include "core/NumberText.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* skinWidget,
                               GUI::IResourcesManager* resources, ISkinUI* parent)
    : m_log(log),
      m_parser(parser),
      m_skinWidget(skinWidget),
      m_handler(log, parser, &skinWidget->GetSkinUI(), resources, parent) {
  ResetState();
  RegisterRoot();
  SkinUI::RegisterBuildElements(m_handler);
}

CSkinUIFactory::~CSkinUIFactory() { ResetState(); }

void CSkinUIFactory::ResetState() {
  CHandlerState state;
  // The base font every skin starts from: the default GUI font, forced to normal weight and no
  // underline.
  state.font.Assign(Graphics::GetDefaultGUIFontDescription());
  state.font.SetWeight(400);
  state.font.SetUnderline(false);
  m_handler.ClearStacks();
  m_handler.RestoreState(state);
  // RestoreState pushes the state's last-created record: the default has none.
  m_handler.ClearStacks();
  m_handler.SetTopLevel(false);
}

void CSkinUIFactory::RegisterRoot() {
  m_handler.RegisterFramedElement(
      "SKIN", [this](const IConstNamedAttributes& a) { return StartSkin(a); }, [this] { return EndSkin(); });
}

// ---- Pass 1

bool CSkinUIFactory::PreParseRoot(const IConstNamedAttributes& attributes) {
  // An enclosing cell's effective scaling replaces the skin's own, as in GetPixelScale: an element
  // scaling of 1 and a skin scaling of 1.5 give 1.5. If the number cannot be formatted, the
  // variable keeps its earlier value.
  Layout::ILayoutCell* cell = m_handler.GetCurrentCell();
  const double scale = m_handler.GetElementScaling() *
                       (cell ? cell->GetEffectiveScaling() : m_skinWidget->GetSkinUI().GetScaling());
  char text[40];
  if (Core::FormatDouble(scale, text, sizeof text, 20) > 0) m_parser->SetVariable("PIXEL_SCALE_FACTOR", text);
  if (const char* id = attributes.GetAttribute("id")) m_handler.GetModelFactory().GetSkinModel()->SetName(id);
  m_handler.GetModelFactory().RequireAttribute(attributes, "right_click_action");
  m_skinWidget->SetSkinInformation(SkinUI::ReadSkinInformation(attributes));
  return true;
}

bool CSkinUIFactory::PreParse(const std::function<bool()>& parse, const char* message) {
  // Drops the building handlers left by the constructor or an earlier load, so that pass 1 creates
  // no widgets.
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("SKIN");
  m_handler.Info(message);
  m_parser->RegisterBeginElementHandler("SKIN", this, &CSkinUIFactory::PreParseRoot);
  // A report from before the root element follows no earlier skin's settings.
  m_skinWidget->SetSkinInformation(CSkinInformation());
  SkinUI::RegisterPreParseElements(m_handler);
  m_handler.GetModelFactory().PassVariablesToParser();
  // A failed pass 1 leaves the mark false, which makes Parse fail without reading the markup
  // again.
  m_modelParsed = parse();
  return m_modelParsed;
}

bool CSkinUIFactory::PreParseModel(const char* path) {
  m_modelParsed = true;
  return PreParse([this, path] { return m_parser->ParseFile(path); }, "Pre-Parsing the model...");
}

bool CSkinUIFactory::PreParseModelString(const char* markup) {
  return PreParse([this, markup] { return m_parser->ParseString(markup); }, "Pre-Parsing the skin...");
}

// ---- Pass 2

// Both entries end with the model-parsed mark cleared, so that a later load never
// binds to a stale model; a failed pass leaves no pointer into it on any stack.
bool CSkinUIFactory::Parse(const std::function<bool()>& parse, const char* message, CModelState* state) {
  // When pass 1 failed, the whole block is skipped and control goes straight to the error and the
  // clearing of the stacks.
  bool ok = m_modelParsed;
  if (ok) {
    m_handler.Info(message);
    m_parser->ResetElementHandlers();
    m_parser->SetRootElementName("SKIN");
    RegisterRoot();
    SkinUI::RegisterBuildElements(m_handler);
    m_handler.GetModelFactory().PassVariablesToParser();
    m_handler.SetLoadData(state);
    ok = parse();
    // The state is offered only while the markup is parsed, so nothing built later can pick it up.
    m_handler.SetLoadData(nullptr);
  }
  m_modelParsed = false;
  if (!ok) {
    m_handler.Error("Fatal error: skin loading failed");
    m_handler.ClearStacks();
  }
  return ok;
}

bool CSkinUIFactory::ParseSkin(const char* path, CModelState* state) {
  // The result needs no check, because Parse tests m_modelParsed. A model parsed earlier is taken
  // as it is, so it must come from the same skin; ForgetModel forces a new pass 1.
  if (!m_modelParsed) PreParseModel(path);
  return Parse([this, path] { return m_parser->ParseFile(path); }, "Parsing the skin...", state);
}

bool CSkinUIFactory::ParseSkinString(const char* markup, CModelState* state) {
  if (!m_modelParsed) PreParseModelString(markup);
  return Parse([this, markup] { return m_parser->ParseString(markup); }, "Parsing the string...", state);
}

// ---- The root element of pass 2

bool CSkinUIFactory::StartSkin(const IConstNamedAttributes& attributes) {
  // Asked before SetBaseLayoutCell below, which would change the answer. A skin with a base cell
  // is nested and keeps that cell.
  const bool topLevel = m_handler.GetBaseState().layoutCell == nullptr;
  m_handler.SetTopLevel(topLevel);
  m_rootHost = false;
  m_rootLightWidget = false;
  ISkinUI& skin = m_skinWidget->GetSkinUI();
  skin.GetOpenList().SetOpen(false);
  if (!m_handler.GetModelFactory().IsPrototypeBuild()) m_handler.PushOpenList(&skin.GetOpenList());
  if (ISkinUI* parent = m_handler.GetParentHost()) skin.SetRefreshPriority(parent->GetRefreshPriority());
  m_handler.OpenElementScope(attributes, topLevel);
  bool ok = SkinUI::ReadRootAttributes(m_handler, *m_skinWidget, attributes, topLevel);

  // Read after OpenElementScope, which has just set the root's own "scaling" that this product
  // includes.
  const double scale = m_handler.GetPixelScale();
  // A negative value stands for a dimension not given; if both stay negative, both are automatic
  // and the converted size is ignored.
  double width = -1.0;
  double height = -1.0;
  SkinUI::ReadNumber(attributes.GetAttribute("width"), width);
  SkinUI::ReadNumber(attributes.GetAttribute("height"), height);
  // One dimension given: the other stays the widget's current one.
  if ((width < 0) != (height < 0)) {
    Core::C2DSize current;
    if (GUI::ILightWidget* root = m_skinWidget->GetLightRoot()) {
      if (Graphics::I2DGraphics* content = root->GetContentGraphics()) current = content->GetSize();
    } else if (GUI::IWidget* native = m_skinWidget->GetNativeWidget()) {
      current = native->GetSize();
    }
    // Converted to skin pixels because the line that builds the size converts back: at scale 2 a
    // current width of 300 becomes 150 and then 300 again. Being no longer negative, it also stops
    // counting as automatic.
    if (width < 0) width = CSkinUIElementsHandler::ToSkinPixels(current.width, scale);
    if (height < 0) height = CSkinUIElementsHandler::ToSkinPixels(current.height, scale);
  }
  const Core::C2DSize size(CSkinUIElementsHandler::ToDevicePixels(width, scale),
                           CSkinUIElementsHandler::ToDevicePixels(height, scale));
  const bool lightMode = !SkinUI::IsFalse(attributes.GetAttribute("light_mode"));
  Layout::ILayoutCell* placed = nullptr;
  if (GUI::ILightWidget* root = m_skinWidget->GetLightRoot()) {
    // The native widget the root lives in takes the root's widget attributes.
    if (GUI::IWidget* native = m_skinWidget->GetNativeWidget())
      ok = SkinUI::ReadNativeWidgetAttributes(m_handler, *native, attributes, native->IsMouseSensitive()) &&
           ok;
    // The placement stands before ok so that it runs even after a failed attribute: the content
    // needs its cell and parent records, and EndRoot pops them.
    ok = m_handler.PlaceRootLightWidget(root, attributes, size, width < 0, height < 0) && ok;
    placed = m_handler.GetCurrentCell();
  } else if (GUI::IWidget* native = m_skinWidget->GetNativeWidget()) {
    // The last argument is false, so no open command is queued for the root's widget.
    ok = m_handler.PlaceNativeWidget(native, nullptr, nullptr, attributes, size, width < 0, height < 0,
                                     false) &&
         ok;
    placed = m_handler.GetCurrentCell();
  }
  // The cell of a top-level root becomes the base cell, which EndRoot later updates and lays out.
  // A nested skin's cell stays where its parent layout puts it.
  if (topLevel && placed) {
    placed->SetOffset({0, 0});
    m_handler.SetBaseLayoutCell(placed);
    m_handler.SetLightWidgetsAllowed(lightMode);
  }
  // Called before ok is tested, so the opacity is read even when an earlier step failed.
  return SkinUI::ReadRootOpacity(m_handler, *m_skinWidget, attributes) && ok;
}

bool CSkinUIFactory::EndSkin() { return m_handler.EndRoot(m_rootLightWidget, m_rootHost); }

}  // namespace Wexel::AppEngine

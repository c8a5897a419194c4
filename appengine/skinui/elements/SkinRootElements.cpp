/*
 * Applies a skin's root attributes to its widget and builds the WIDGET and WINDOW containers. The
 * root functions set the skin's information, right-click action, background and opacity, and
 * expose the window's opacity and loaded state to the model when something refers to them.
 * Whatever depends on another model object waits in a link command, so a named action is installed
 * empty and filled in later. Containers open a scope at their start tag that stays open for their
 * children until the end tag. A window hands its content to a callback, which for WINDOW is the
 * same function that starts a WIDGET.
 */
#include "appengine/skinui/elements/SkinRootElements.h"

#include <memory>
#include <string>

#include <algorithm>
#include <cmath>
#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/elements/WindowAttributes.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ParamValueToText.h"
#include "gui/graphics/images/ImageGraphics.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/layout/BaseGroupLayoutCell.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/FunctionCommand.h"

namespace Wexel::AppEngine::SkinUI {

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

namespace {

// Does nothing: a skin's empty right-click action.
class CNoAction : public Core::ICommand {
 public:
  void Execute() override {}
};

// Runs a model action the skin names, found once the model is linked.
class CActionCommand : public Core::ICommand {
 public:
  void Execute() override {
    // Null until the link step has found the action, and also if it found none; a click then does
    // nothing.
    if (action) action->Execute();
  }
  DataModel::Objects::IConstAction* action = nullptr;
};

class CFindAction : public Core::TIReturnCommand<bool> {
 public:
  // The id is copied because the step runs long after the attributes were read. The command is
  // held by reference, so it must still exist when the model links.
  CFindAction(ISkinModel& model, std::string id, CActionCommand& command)
      : m_model(model), m_id(std::move(id)), m_command(command) {}
  bool Execute() override {
    // A missing action leaves null here, and the false result makes the link step fail.
    m_command.action = FindObjectOrReport<DataModel::Objects::IConstAction>(m_model.GetObjectsDictionary(),
                                                                            m_id.c_str(), true);
    return m_command.action != nullptr;
  }

 private:
  ISkinModel& m_model;
  std::string m_id;
  CActionCommand& m_command;
};

// Tries an image first, then a colour, then an empty graphic. An image that can't be loaded falls
// through to the colour instead of failing the skin. The caller takes over the new graphic.
Graphics::I2DGraphics* MakeBackground(CSkinUIElementsHandler& h, const IConstNamedAttributes& a,
                                      bool topLevel) {
  if (a.GetAttribute("background_image") && h.GetResources()) {
    CLoadedImage loaded;
    const CImageFiles files = ResolveImageFiles(h.GetParser(), a, {"background_image"});
    if (LoadImageWithMasks(*h.GetResources(), files, h.GetPixelScale(), loaded)) {
      auto* picture = new Graphics::CImageGraphics();
      picture->SetImage(*loaded.image, loaded.mouseMask.get());
      // repeat wins when both attributes are true.
      if (IsTrue(a.GetAttribute("repeat"))) {
        picture->SetDrawMode(Graphics::CImageGraphics::kRepeat);
      } else if (IsTrue(a.GetAttribute("stretch"))) {
        picture->SetDrawMode(Graphics::CImageGraphics::kStretch);
      }
      picture->FitSizeToImage();
      return picture;
    }
  }
  const char* color = a.GetAttribute("background_color");
  const bool noColor = !color || !*color;
  // Without a colour, a nested skin gets the empty graphic whatever this says, so its parent shows
  // through. A top-level skin needs "true" here; with "1" or "TRUE" it is painted.
  const char* transparent = a.GetAttribute("transparent");
  // Only the exact word counts.
  if (noColor && (!topLevel || (transparent && std::string(transparent) == "true")))
    return new Graphics::C2DEmptyGraphics(false, true);
  // A top-level skin that is not transparent can arrive without a colour; the fallback 0 then
  // paints it black.
  const std::uint32_t rgb = ReadColor(color, 0);
  return new Graphics::CColorDrawer({std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)},
                                    true);
}

}  // namespace

CSkinInformation ReadSkinInformation(const IConstNamedAttributes& a) {
  CSkinInformation info;
  // Information has to be switched on, while warnings and messages are on unless switched off.
  info.showInfo = IsTrue(a.GetAttribute("show_info"));
  info.showWarnings = !IsFalse(a.GetAttribute("show_warnings"));
  info.showMessages = !IsFalse(a.GetAttribute("show_messages"));
  info.logFilePath = AttributeText(a, "log_file_path");
  info.name = AttributeText(a, "name");
  info.author = AttributeText(a, "author");
  info.comment = AttributeText(a, "comment");
  info.languageVersion = AttributeText(a, "language_version");
  // A constant, unlike the language version above, which the skin states itself.
  info.version = "2.7.2";
  return info;
}

bool ReadRootAttributes(CSkinUIElementsHandler& h, ISkinWidget& widget, const IConstNamedAttributes& a,
                        bool topLevel) {
  widget.SetSkinInformation(ReadSkinInformation(a));
  if (const char* priority = a.GetAttribute("refresh_priority")) {
    const std::string word = priority;
    // "normal" gives 1, "high" 2 and any other word 0. Without the attribute the priority is left
    // as it was.
    widget.GetSkinUI().SetRefreshPriority(word == "normal" ? 1 : (word == "high" ? 2 : 0));
  }
  // Three cases: no attribute clears the action, an empty one installs a command that does
  // nothing, and a name installs a command that is filled in at linking.
  if (const char* action = a.GetAttribute("right_click_action")) {
    if (!*action) {
      widget.SetRightClickAction(new CNoAction, true);
    } else {
      auto* command = new CActionCommand;
      widget.SetRightClickAction(command, true);
      h.GetModelFactory().AddLinkCommand(
          new CFindAction(*h.GetModelFactory().GetSkinModel(), action, *command));
      // The action goes with the model: no right click may reach it afterwards.
      widget.GetSkinUI().AddDisconnectCommand(
          new GUI::CFunctionCommand([&widget] { widget.SetRightClickAction(nullptr, false); }));
    }
  } else {
    widget.SetRightClickAction(nullptr, false);
  }
  widget.SetBackground(MakeBackground(h, a, topLevel));
  return true;
}

bool ReadRootOpacity(CSkinUIElementsHandler& h, ISkinWidget& widget, const IConstNamedAttributes& a) {
  // -1 marks an opacity that was not given, and the widget then keeps its own. 0 is a real value
  // and makes the skin fully see-through.
  const double opacity = ReadOpacity(a.GetAttribute("window.opacity"), -1.0);
  if (opacity >= 0.0) widget.SetSkinOpacity(opacity);
  CSkinModelFactory& f = h.GetModelFactory();
  ISkinModel& model = *f.GetSkinModel();
  bool ok = true;
  // A nested skin lives in its parent's window, which it cannot change; it has its own
  // loaded state all the same.
  if (widget.GetNativeWidget() && f.IsRequired("window.opacity") &&
      !model.GetObjectsDictionary().GetObject("window.opacity")) {
    // The default is the opacity from the attribute, or 1 without one. An identifier already in
    // the dictionary is passed over above and does not count as a failure.
    CParamInfo info(DataModel::kReal, 0, 1, opacity >= 0.0 ? opacity : 1.0, "Window Opacity", nullptr,
                    nullptr, new DataModel::Objects::CParamValueToText("%.2f", false, "{value}"));
    using Wrapper =
        DataModel::TCaptureValueWrapper<ISkinWidget, DataModel::IConstParamInfo, CParamInfo, double, double>;
    // Reads and writes go straight to the widget, and its opacity events tell of changes made
    // elsewhere.
    auto* wrapper = new Wrapper(
        &widget, [](ISkinWidget& w) { return w.GetSkinOpacity(); },
        [](ISkinWidget& w, double v) {
          // NaN is dropped first because clamp would let it through. Other values are limited: 1.4
          // becomes 1 and -0.2 becomes 0.
          if (!std::isnan(v)) w.SetSkinOpacity(std::clamp(v, 0.0, 1.0));
        },
        widget.GetSkinOpacityEvents());
    wrapper->GetInfoObject().CopyFrom(info);
    ok = model.AddParam("window.opacity", wrapper, &f.GetRequiredObjects(), 1);
  }
  if (ok && f.IsRequired("window.loaded") && !model.GetObjectsDictionary().GetObject("window.loaded")) {
    CParamInfo info(DataModel::kBoolean, 0, 1, 0, "Window Loaded", nullptr, nullptr,
                    new DataModel::Objects::CEnumToText("Not loaded;Loaded", 0));
    using Wrapper =
        DataModel::TConstCaptureValueWrapper<ISkinWidget, DataModel::IConstParamInfo, CParamInfo, bool>;
    // Has a getter and no setter, so a skin can follow the loaded state but not change it.
    auto* wrapper = new Wrapper(
        &widget, [](ISkinWidget& w) { return w.IsUIOpen(); }, widget.GetUIOpenEvents());
    wrapper->GetInfoObject().CopyFrom(info);
    ok = model.AddConstParam("window.loaded", wrapper, &f.GetRequiredObjects(), 1);
  }
  return ok;
}

bool BeginWidget(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  h.OpenElementScope(a, false);
  // A colour attribute that is present but empty counts as a colour here, unlike in the root's
  // background, where it counts as missing.
  const char* color = a.GetAttribute("background_color");
  Graphics::I2DGraphics* background = nullptr;
  if (color) {
    const std::uint32_t rgb = ReadColor(color, 0);
    background = new Graphics::CColorDrawer(
        {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)}, true);
  } else {
    // Draws nothing and takes the mouse inside its size.
    background = new Graphics::C2DEmptyGraphics(true, true);
  }
  auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(background, true);
  // -1 means automatic, so an explicit -1 does too. Another negative number, such as -5, gives a
  // fixed size of 0.
  double width = -1.0, height = -1.0;
  ReadNumber(a.GetAttribute("width"), width);
  ReadNumber(a.GetAttribute("height"), height);
  // Sizes in the skin are scaled to device pixels: a width of 100 at scale 1.5 is placed as 150.
  const double scale = h.GetPixelScale();
  const bool ok = h.PlaceLightWidget(widget, a,
                                     {CSkinUIElementsHandler::ToDevicePixels(width < 0 ? 0 : width, scale),
                                      CSkinUIElementsHandler::ToDevicePixels(height < 0 ? 0 : height, scale)},
                                     width == -1.0, height == -1.0);
  // An automatic dimension is that of what the widget holds.
  if (auto* cell = dynamic_cast<Layout::CBaseGroupLayoutCell*>(h.GetCurrentCell())) {
    cell->SetFitContentWidth(width == -1.0);
    cell->SetFitContentHeight(height == -1.0);
  }
  return ok;
}

bool EndWidget(CSkinUIElementsHandler& h) {
  // The reverse of BeginWidget: the placement goes first, then the scope opened before it.
  h.PopPlacement();
  h.PopStyleAndCell();
  return true;
}

// The content callback decides what fills the window. Failures are collected in the result and do
// not stop the later steps, so window and content are both begun.
bool BeginWindowWith(CSkinUIElementsHandler& h, const IConstNamedAttributes& a, FBeginContent beginContent) {
  h.OpenElementScope(a, true);
  auto* window = new GUI::CGenericWindow();
  window->options = ReadWindowFlags(a);
  bool ok = true;
  CWindowController* controller = ReadWindowAttributes(h, *window, a, ok);
  // The host owns the window from here.
  ok = h.BeginWindow(window, &controller->GetOpenList()) && ok;
  // The content gets a set of its own, filled by CopyWindowContentAttributes, so it does not read
  // the window element's attributes directly.
  Containers::CNamedAttributes content;
  CSkinUIElementsHandler::CopyWindowContentAttributes(a, content);
  return beginContent(h, content) && ok;
}

// A WINDOW starts its content with BeginWidget but ends through EndWindow alone; EndWidget is not
// called for it.
void RegisterContainerElements(CSkinUIElementsHandler& h) {
  h.RegisterFramedElement(
      "WIDGET", [&h](const IConstNamedAttributes& a) { return BeginWidget(h, a); },
      [&h] { return EndWidget(h); });
  h.RegisterFramedElement(
      "WINDOW", [&h](const IConstNamedAttributes& a) { return BeginWindowWith(h, a, &BeginWidget); },
      [&h] { return h.EndWindow(); });
}

}  // namespace Wexel::AppEngine::SkinUI

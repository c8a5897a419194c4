// IMAGE shows a picture file plainly, tiled or stretched; CANVAS shows what a script of
// the skin draws, through the model's script engine.
#include <memory>

#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/SkinElements.h"
#include "appengine/skinui/handler/DrawingAdapters.h"
#include "core/Ownership.h"
#include "datamodel/Action.h"
#include "gui/graphics/surface/CurrentDrawSurface.h"
#include "gui/lightwidgets/ContentLightWidgets.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// A missing resources manager or a picture that does not load is not treated as a failure: the
// widget is still made and placed, just without an image.
bool BeginImage(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  h.OpenElementScope(a, false);
  auto* widget = new GUI::LightWidgets::CBitmapLightWidget();
  Graphics::CImageGraphics& image = widget->GetImage();
  const double scale = h.GetPixelScale();
  if (GUI::IResourcesManager* resources = h.GetResources()) {
    SkinUI::CLoadedImage loaded;
    if (SkinUI::LoadImageWithMasks(*resources, SkinUI::ResolveImageFiles(h.GetParser(), a, {"image"}), scale,
                                   loaded)) {
      // A picture with see-through pixels answers transparent, so that what lies under it is
      // drawn; an opaque one is cut out of the drawings under it.
      if (loaded.hasAlpha) {
        image.SetAlphaImage(*loaded.image, loaded.mouseMask.get(), 255);
      } else {
        image.SetImage(*loaded.image, loaded.mouseMask.get());
      }
    }
  }
  const bool repeat = SkinUI::IsTrue(a.GetAttribute("repeat"));
  const bool stretch = SkinUI::IsTrue(a.GetAttribute("stretch"));
  // Stretching wins when both attributes are set, though repeat still counts in the placement
  // flags at the end.
  if (stretch) {
    image.SetDrawMode(Graphics::CImageGraphics::kStretch);
  } else if (repeat) {
    image.SetDrawMode(Graphics::CImageGraphics::kRepeat);
  }
  Core::C2DSize picture;
  image.GetImageSize(picture);
  const double width = SkinUI::NumberOr(a.GetAttribute("width"), -1);
  const double height = SkinUI::NumberOr(a.GetAttribute("height"), -1);
  // Width and height are settled separately, in skin pixels. For example, width="40" without a
  // height gives 40 skin pixels across and the picture's own height, converted from device to skin
  // pixels here and back again for the placement. An explicit -1 counts as not given.
  const double skinWidth = width != -1 ? width : CSkinUIElementsHandler::ToSkinPixels(picture.width, scale);
  const double skinHeight =
      height != -1 ? height : CSkinUIElementsHandler::ToSkinPixels(picture.height, scale);
  // The last two arguments are true only for a repeated picture without a size on that axis, where
  // the picture's size is a mere starting value. A plain or stretched picture without a size keeps
  // the picture's own.
  return h.PlaceLightWidget(widget, a,
                            {CSkinUIElementsHandler::ToDevicePixels(skinWidth, scale),
                             CSkinUIElementsHandler::ToDevicePixels(skinHeight, scale)},
                            width == -1 && repeat, height == -1 && repeat);
}

// The script's command, run with the canvas's surface as the current drawing surface.
class CScriptCanvasFunction : public ICanvasDrawCallback {
 public:
  // Takes the command over and deletes it with the function.
  explicit CScriptCanvasFunction(Core::ICommand* command) : m_command(command) {}
  void DrawCanvas(Graphics::IDrawSurface& surface) override {
    // The surface is current only until this scope ends, so drawing calls the script makes at
    // another time do not land on it through this function.
    Graphics::CCurrentDrawSurfaceScope current(&surface);
    m_command->Execute();
  }

 private:
  std::unique_ptr<Core::ICommand> m_command;
};

// Lets the skin's actions repaint a canvas. The widget is held by reference and not owned, so it
// has to be there whenever the action runs.
class CInvalidateCommand : public Core::ICommand {
 public:
  explicit CInvalidateCommand(GUI::ILightWidget& widget) noexcept : m_widget(widget) {}
  void Execute() override { m_widget.InvalidateAll(); }

 private:
  GUI::ILightWidget& m_widget;
};

// The function the engine made from render_script, kept by the model; null when none.
CScriptCanvasFunction* CompileCanvasScript(CSkinUIElementsHandler& h, IAppScriptEngine& engine,
                                           const char* script, const char* id) {
  CSkinModelFactory& f = h.GetModelFactory();
  // A prototype build compiles no script; the caller then makes a canvas with a null function.
  if (f.IsPrototypeBuild()) return nullptr;
  CSkinParser& parser = h.GetParser();
  // The script's position is passed as the current file and one less than the parser's line, for
  // example 41 when the parser stands at 42.
  Core::ICommand* command = engine.CompileCommand(script, id ? id : "", parser.GetCurrentFile(),
                                                  parser.GetCurrentLine() - 1, f.GetMessageLog());
  if (!command) return nullptr;
  auto* function = new CScriptCanvasFunction(command);
  // The adapter makes the model the owner, so the pointer returned is borrowed and must not be
  // used after the model is gone.
  f.GetSkinModel()->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CScriptCanvasFunction>(function));
  return function;
}

bool ExposeInvalidate(CSkinModelFactory& f, GUI::ILightWidget& widget, const char* id) {
  // Without an id there is no name to offer the action under, which is not an error.
  if (!id || !*id) return true;
  const std::string name = std::string(id) + ".Invalidate";
  // The action is made only when something in the skin asks for it: for a canvas with the id
  // "plot", that is when "plot.Invalidate" is among the required names.
  if (!f.IsRequired(name.c_str())) return true;
  auto* action = new DataModel::Objects::CAction(new CInvalidateCommand(widget), 1);
  action->GetActionInfo().SetName("Invalidate");
  return f.GetSkinModel()->AddAction(name.c_str(), action, &f.GetRequiredObjects(), 1);
}

bool BeginCanvas(CSkinUIElementsHandler& h, const IConstNamedAttributes& a) {
  h.OpenElementScope(a, false);
  CSkinModelFactory& f = h.GetModelFactory();
  IAppScriptEngine* engine = f.GetScriptEngine();
  if (!engine) {
    h.Error("No script engine available, cannot use script canvas.");
    return true;
  }
  const char* script = a.GetAttribute("render_script");
  if (!script || !*script) {
    h.Error("render_script attribute is empty");
    return false;
  }
  if (!f.IsPreParsed() && f.GetExposedObjects())
    f.AddIdentifierList(a.GetAttribute("requires"), f.GetExposedObjects());
  // Comes before the compile below, so that a script drawing with this namespace can find it.
  engine->RequireNamespace("Wz::Graphics", f.GetMessageLog());
  const char* id = a.GetAttribute("id");
  // Null after a prototype build or a failed compile; the canvas is still created and placed, so
  // the layout does not depend on the script.
  CScriptCanvasFunction* function = CompileCanvasScript(h, *engine, script, id);

  // Used twice, for the canvas graphics and for the widget around it, so that both agree on
  // whether the canvas takes the mouse.
  const bool mouseSensitive = SkinUI::IsTrue(a.GetAttribute("mouse_sensitive"));
  auto* canvas = new CScriptCanvasGraphics(function, mouseSensitive);
  canvas->SetScriptHandlesOpacity(SkinUI::IsTrue(a.GetAttribute("script_handles_opacity")));
  // The scale, font and text color are read while the element is being parsed, so the canvas keeps
  // the style in force at this place in the skin.
  const double scale = h.GetPixelScale();
  canvas->SetScale(scale);
  canvas->SetFont(h.GetCurrentFont());
  canvas->SetColor(h.GetCurrentTextColor());
  // The test is negated, so the canvas is opaque only when the attribute reads as false; other
  // text leaves it transparent.
  canvas->SetTransparent(!SkinUI::IsFalse(a.GetAttribute("transparent")));
  auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(canvas, true);
  widget->SetMouseSensitive(mouseSensitive);
  // The function goes with the model, which may go first.
  if (function) f.GetSkinModel()->AddDisconnectable(canvas, 0);

  const double width = SkinUI::NumberOr(a.GetAttribute("width"), -1);
  const double height = SkinUI::NumberOr(a.GetAttribute("height"), -1);
  bool ok = h.PlaceLightWidget(widget, a,
                               {CSkinUIElementsHandler::ToDevicePixels(width, scale),
                                CSkinUIElementsHandler::ToDevicePixels(height, scale)},
                               width < 0, height < 0);
  // ExposeInvalidate stands first so that it runs even when the placement failed; with the
  // operands swapped, the action would be missing in that case.
  return ExposeInvalidate(f, *widget, id) && ok;
}

// Undoes the begin handlers in reverse: first the placement made last, then the style and cell
// from OpenElementScope.
bool EndPlaced(CSkinUIElementsHandler& h) {
  h.PopPlacement();
  h.PopStyleAndCell();
  return true;
}

// Both elements open a scope and place a single widget, which is why they can share one end
// handler.
constexpr CSkinElementRow kImageAndCanvasElements[] = {
    {"IMAGE", &BeginImage, &EndPlaced},
    {"CANVAS", &BeginCanvas, &EndPlaced},
};

}  // namespace

void SkinUI::RegisterImageAndCanvasElements(CSkinUIElementsHandler& handler) {
  handler.RegisterFramedElements(kImageAndCanvasElements);
}

}  // namespace Wexel::AppEngine

// "svg": the element's inner content is recorded while the parser reads it and becomes
// the body of a drawing at the element's end.
#include <memory>

#include "appengine/document/SkinParserToXmlString.h"
#include "appengine/document/TemplateNode.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/SkinElements.h"
#include "datamodel/CaptureValueWrapper.h"
#include "gui/graphics/svg/SvgGraphics.h"
#include "gui/lightwidgets/ContentLightWidgets.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

using TSvgBody = DataModel::TCaptureValueWrapper<Graphics::CSVGSourceGraphics, DataModel::IConstStringInfo,
                                                 DataModel::Objects::CStringInfo, const char*, const char*>;

// The recorded content as markup; empty when there is none or it does not play.
std::string RecordedMarkup(CSkinParser& parser, void* expectedOwner, Core::IMessageLog* log) {
  // The recording is ended and its content taken over before any check, so a refused recording is
  // still closed and freed on return.
  void* owner = nullptr;
  std::unique_ptr<IParsedTemplate> content(parser.EndRecording(&owner));
  auto* root = dynamic_cast<CTemplateRootNode*>(content.get());
  // The owner is the address given to BeginRecording, so content recorded for something else is
  // turned away. The child count is tested just when the content is a CTemplateRootNode; another
  // kind of node goes on to be played.
  if (!content || owner != expectedOwner || (root && root->GetChildCount() == 0)) return {};
  CSkinParserToXmlString writer(log);
  // Playing the instance writes the markup into the writer. A failed play may have written part of
  // it, so the text is dropped instead of returned.
  std::unique_ptr<IParsedTemplateInstance> instance(content->CreateInstance(nullptr, &writer));
  if (!instance || !instance->Play()) return {};
  return writer.GetText();
}

// Builds the whole drawing at the end tag, because its source is the content recorded since the
// start tag. With no markup it returns false before OpenElementScope, so there is no scope to pop
// on that path.
bool EndSvg(CSkinUIElementsHandler& h, const IConstNamedAttributes& a, void* owner) {
  const std::string markup = RecordedMarkup(h.GetParser(), owner, h.GetMessageLog());
  if (markup.empty()) return false;
  Graphics::SVGRootAttributes root;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(a.CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) {
    const std::string name = names->Current();
    // width and height size the widget further down, in skin pixels, so they are kept off the
    // drawing's root. The other attributes are handed on as they stand, id and margins among them.
    if (name != "width" && name != "height") root.emplace_back(name, a.GetAttribute(name.c_str()));
  }
  h.OpenElementScope(a, false);
  const double scale = h.GetPixelScale();
  auto* drawing = new Graphics::CSVGSourceGraphics();
  drawing->SetSource(markup.c_str(), &root);
  drawing->SetScale(scale);
  const std::uint32_t color = h.GetCurrentTextColor();
  // Splits the packed colour into red, green and blue; the casts drop the higher bits. 0x336699
  // gives 0x33, 0x66 and 0x99.
  drawing->SetColor({static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                     static_cast<std::uint8_t>(color)});
  // margin is the fallback for both directions. With margin 4, h_margin 10 and scale 2, the
  // horizontal margin is 20 and the vertical one 8.
  const double margin = SkinUI::NumberOr(a.GetAttribute("margin"), 0);
  drawing->SetHMargin(SkinUI::NumberOr(a.GetAttribute("h_margin"), margin) * scale);
  drawing->SetVMargin(SkinUI::NumberOr(a.GetAttribute("v_margin"), margin) * scale);
  // Source, scale and margins are set before this call, so that the size read next takes them in.
  drawing->UpdateNaturalSize();
  const Core::C2DSize natural = drawing->GetSize();
  const double width = SkinUI::NumberOr(a.GetAttribute("width"), -1);
  const double height = SkinUI::NumberOr(a.GetAttribute("height"), -1);
  // -1 stands for a missing size, which then comes from the drawing, converted back to skin
  // pixels. A given size loses its fraction: 20.7 becomes 20.
  const int skinWidth =
      width >= 0 ? static_cast<int>(width) : CSkinUIElementsHandler::ToSkinPixels(natural.width, scale);
  const int skinHeight =
      height >= 0 ? static_cast<int>(height) : CSkinUIElementsHandler::ToSkinPixels(natural.height, scale);
  auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawing, true);
  bool ok = h.PlaceLightWidget(widget, a,
                               {CSkinUIElementsHandler::ToDevicePixels(skinWidth, scale),
                                CSkinUIElementsHandler::ToDevicePixels(skinHeight, scale)},
                               false, false);
  // The drawing itself is resized just when both sizes are given. With one of them, only the
  // widget's box follows it and the drawing keeps its natural size.
  if (width >= 0 && height >= 0) {
    drawing->SetSize({CSkinUIElementsHandler::ToDevicePixels(width, scale),
                      CSkinUIElementsHandler::ToDevicePixels(height, scale)});
  }
  // Placement and scope are closed in the function that opened them, in reverse order, since the
  // content was recorded and no child element needs them open.
  h.PopPlacement();
  h.PopStyleAndCell();

  const char* id = a.GetAttribute("id");
  if (!id || !*id) return ok;
  CSkinModelFactory& f = h.GetModelFactory();
  const std::string name = std::string(id) + ".innerSVG";
  if (!f.IsRequired(name.c_str())) return ok;
  // The two functions work on the live drawing, so writing the id's innerSVG string changes the
  // picture on screen and reading it gives the present source text.
  auto* body = new TSvgBody(
      drawing, [](Graphics::CSVGSourceGraphics& d) { return d.GetSourceText(); },
      [](Graphics::CSVGSourceGraphics& d, const char* text) { d.SetSourceText(text); });
  body->GetInfoObject().CopyFrom(DataModel::Objects::CStringInfo(name.c_str(), nullptr, ""));
  // AddString stands first, so the string is registered even when placing the widget failed; the
  // result still reports that failure.
  return f.GetSkinModel()->AddString(name.c_str(), body, &f.GetRequiredObjects(), 1) && ok;
}

}  // namespace

void SkinUI::RegisterInlineSvgElement(CSkinUIElementsHandler& h) {
  // Only one svg records at a time: its content, nested ones included, is not dispatched.
  auto kept = std::make_shared<Containers::CNamedAttributes>();
  // The end callback receives no attributes, so the start callback copies them into a set that
  // both share. The address of that set also marks the recording as this element's.
  h.RegisterFramedElement(
      "svg",
      [&h, kept](const IConstNamedAttributes& a) {
        // The same set serves one svg after another. Without clearing it, a width given on the
        // first would also apply to a second that has none.
        kept->Clear();
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(a.CreateNamesIterator());
        for (names->First(); !names->IsDone(); names->Next())
          kept->SetAttribute(names->Current(), a.GetAttribute(names->Current()));
        h.GetParser().BeginRecording(kept.get());
        return true;
      },
      [&h, kept] { return EndSvg(h, *kept, kept.get()); });
}

}  // namespace Wexel::AppEngine

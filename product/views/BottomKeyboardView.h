// The on-screen keyboard: three octaves painted from 32 key images, the notes the filter
// reports as sounding, notes latched and released with the mouse, octave scrolling under a
// skin parameter, re-triggering of the held notes, and the freeze buffer handed from the
// filter's output back to its input.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "appengine/skinui/elements/CustomWidget.h"
#include "core/Command.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObject.h"
#include "product/filter/Notes.h"

namespace SOLVARAVOCODER {

namespace WD = Wexel::DataModel;
namespace WA = Wexel::AppEngine;
namespace WG = Wexel::GUI;

// The key images' file names: group 0 silent, 1 sounding, 2 and 3 the same when marked;
// images 0 to 6 the white keys C to B, 7 every black key.
const char* KeyImageName(int group, int image);
// Where each semitone's image starts within an octave, and which image it uses.
int KeyImageOffset(int semitone);
int KeyImageIndex(int semitone);

class CSOLVARAVOCODERBottomKeyboardView : public virtual WA::ICustomWidget,
                                          public virtual WA::ICustomNative2DRenderer,
                                          public virtual WG::IMouseEventsHandler,
                                          public virtual WG::IKeyboardEventsHandler {
 public:
  static constexpr int kKeyCount = 36;
  static constexpr int kOctaveWidth = 203;
  static constexpr int kHitLeft = 7, kHitTop = 7, kHitWidth = 1008, kHitHeight = 80;
  static constexpr int kBlackWidth = 19, kBlackHeight = 44;
  static constexpr int kFirstNote = 24;

  // imagesPath: the key images' file names are appended to it as they are. imageScaling: the
  // size of one image pixel in key-geometry pixels (0.5 for pictures drawn at twice the size).
  CSOLVARAVOCODERBottomKeyboardView(const char* imagesPath, double midiModeOpacity,
                                    double imageScaling = 1.0);
  ~CSOLVARAVOCODERBottomKeyboardView() override;
  CSOLVARAVOCODERBottomKeyboardView(const CSOLVARAVOCODERBottomKeyboardView&) = delete;
  CSOLVARAVOCODERBottomKeyboardView& operator=(const CSOLVARAVOCODERBottomKeyboardView&) = delete;

  // ICustomWidget
  Wexel::Core::IMessageLog* SetContext(Wexel::Core::IMessageLog* log) override;
  bool Link(WA::IAppGuiConnect& connect) override;
  void Unlink() override;
  WA::ICustomNative2DRenderer* GetNativeRenderer() override { return this; }
  WG::IKeyboardEventsHandler* GetKeyboardEventsHandler() override { return this; }
  WG::IMouseEventsHandler* GetMouseEventsHandler() override { return this; }

  // ICustomNative2DRenderer
  int GetPreferredWidth() override { return -1; }
  int GetPreferredHeight() override { return -1; }
  void SetWidth(int width) override { m_width = width; }
  void SetHeight(int height) override { m_height = height; }
  void Render(Wexel::Graphics::NativeDC* dc) override;
  bool HandlesOpacity() override { return true; }
  bool HitTest(int, int) override { return true; }

  // IMouseEventsHandler
  bool OnMouseMove(const WG::IMouseEvent&) override { return false; }
  bool OnMouseDrag(const WG::IMouseEvent&) override { return false; }
  bool OnLeftButtonDown(const WG::IMouseEvent& event) override;
  bool OnLeftButtonUp(const WG::IMouseEvent&) override { return true; }
  bool OnLeftClick(const WG::IMouseEvent&) override { return false; }
  // Every click of a fast series toggles a key.
  bool OnLeftDoubleClick(const WG::IMouseEvent& event) override { return OnLeftButtonDown(event); }
  bool OnRightButtonDown(const WG::IMouseEvent&) override { return false; }
  bool OnRightButtonUp(const WG::IMouseEvent&) override { return false; }
  bool OnRightClick(const WG::IMouseEvent&) override { return false; }
  bool OnRightDoubleClick(const WG::IMouseEvent&) override { return false; }
  bool OnMouseWheel(const WG::IMouseWheelEvent&) override { return false; }
  bool OnMouseHover(const WG::IMouseEvent&) override { return false; }
  bool OnMouseEnter(const WG::IMouseEvent&) override;
  bool OnMouseLeave(const WG::IMouseEvent&) override;

  // IKeyboardEventsHandler: no computer-keyboard input; releases count as handled.
  bool HandlesKey(const WG::IKeyEvent&) override { return false; }
  bool OnKeyDown(const WG::IKeyEvent&) override { return false; }
  bool OnKeyUp(const WG::IKeyEvent&) override { return true; }
  void OnFocusGained(const WG::IEvent&) override {}
  void OnFocusLost(const WG::IEvent&) override {}

  // The key under a point of the view (zoomed pixels), or -1.
  int KeyIndexAt(double x, double y) const;
  // Paints the keys on a context whose origin is the view's corner, in unzoomed pixels.
  void DrawKeys(cairo_t* cr) const;
  bool ImagesLoaded() const noexcept { return m_imagesLoaded; }
  int GetOctaveOffset() const noexcept { return m_octaveOffset; }
  double GetZoomFactor() const noexcept { return m_zoomFactor; }
  double GetMidiModeOpacity() const noexcept { return m_midiModeOpacity; }
  double GetImageScaling() const noexcept { return m_imageScaling; }
  static bool IsWhiteKey(int semitone) noexcept;
  static bool IsPlayableNote(int note) noexcept;

 private:
  class CParamLink {
   public:
    CParamLink(const char* id, CSOLVARAVOCODERBottomKeyboardView* view,
               void (CSOLVARAVOCODERBottomKeyboardView::*run)())
        : m_id(id), m_command(view, run) {}
    bool Connect(WA::IAppModelConnect& connect, Wexel::Core::IMessageLog* log);
    void Disconnect();
    const WD::IConstCaptureParam* Get() const noexcept { return m_param; }

   private:
    std::string m_id;
    Wexel::Core::TCommand<CSOLVARAVOCODERBottomKeyboardView> m_command;
    const WD::IConstCaptureParam* m_param = nullptr;
  };

  bool InMidiMode() const;
  void InvalidateAll();
  void ToggleNote(int note);
  void UpdateScrollOffset();
  void UpdateFromNotesOut();
  void OnNotesOut();
  void RetriggerHeldNotes();
  void RelayFreezeBuffer();
  void OnKeyboardMode() { InvalidateAll(); }
  static void SetCaptured(WD::ICaptureParam* param, double value);

  Wexel::Core::IMessageLog* m_log = nullptr;
  WA::IAppGuiNotifier* m_notifier = nullptr;
  int m_width = 0, m_height = 0;
  std::string m_imagesPath;
  cairo_surface_t* m_images[4][8] = {};
  bool m_imagesLoaded = true;
  CParamLink m_scroll{"oskScrollOffset", this, &CSOLVARAVOCODERBottomKeyboardView::UpdateScrollOffset};
  const WD::IConstCaptureCustomProperty* m_notesOut = nullptr;
  Wexel::Core::TCommand<CSOLVARAVOCODERBottomKeyboardView> m_notesOutCommand{
      this, &CSOLVARAVOCODERBottomKeyboardView::OnNotesOut};
  WD::ICaptureCustomProperty* m_notesIn = nullptr;
  WD::ICaptureParam* m_rangeBegin = nullptr;
  WD::ICaptureParam* m_rangeEnd = nullptr;
  WD::ICaptureParam* m_soundingCount = nullptr;
  CParamLink m_retrigger{"retriggerActiveKeys", this, &CSOLVARAVOCODERBottomKeyboardView::RetriggerHeldNotes};
  const WD::IConstCaptureCustomProperty* m_freezeOut = nullptr;
  WD::ICaptureCustomProperty* m_freezeIn = nullptr;
  Wexel::Core::TCommand<CSOLVARAVOCODERBottomKeyboardView> m_freezeOutCommand{
      this, &CSOLVARAVOCODERBottomKeyboardView::RelayFreezeBuffer};
  std::vector<std::int32_t> m_sounding, m_held;
  std::int32_t m_highlighted = -1;
  const WD::IConstCaptureParam* m_keyboardMode = nullptr;
  Wexel::Core::TCommand<CSOLVARAVOCODERBottomKeyboardView> m_keyboardModeCommand{
      this, &CSOLVARAVOCODERBottomKeyboardView::OnKeyboardMode};
  WD::Objects::IConstAction* m_beginCapture = nullptr;
  WD::Objects::IConstAction* m_endCapture = nullptr;
  int m_octaveOffset = 0, m_keyOffset = 0;
  const WD::IConstCaptureParam* m_zoom = nullptr;
  double m_zoomFactor = 1.0;
  double m_midiModeOpacity;
  double m_imageScaling;
  // The commands above listen only after a link that found everything.
  bool m_listening = false;
};

class CSOLVARAVOCODERBottomKeyboardViewFactory : public WA::ICustomWidgetFactory {
 public:
  Wexel::Core::IMessageLog* SetContext(Wexel::Core::IMessageLog* log) override;
  // "images_path", "midi_mode_opacity" (0.75 when absent or not a number in 0..1) and
  // "image_scaling", as the skin's picture elements read it (1 when absent or not positive).
  WA::ICustomWidget* CreateWidget(const Wexel::Containers::IConstNamedAttributes& attributes) override;

 private:
  Wexel::Core::IMessageLog* m_log = nullptr;
};

}  // namespace SOLVARAVOCODER

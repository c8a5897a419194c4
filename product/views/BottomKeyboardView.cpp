/*
 * Paints a scrollable piano of three octaves and turns clicks on it into note lists for the
 * filter. Link finds the data-model objects by name, registers the commands as listeners and pulls
 * in the current values once; after that, value-changed events drive the view. A click does not
 * edit the view's own lists: ToggleNote writes the wanted notes to the input property, and the
 * keys follow when the output property reports back through OnNotesOut. Drawing and hit testing
 * share m_zoomFactor, m_keyOffset and the offset table, so they must change together.
 */
#include "product/views/BottomKeyboardView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/graphics/surface/NativeBridge.h"
#include "product/filter/FreezeBuffer.h"
#include "product/views/ObjectLinks.h"

namespace SOLVARAVOCODER {

namespace {

using SOLVARAVOCODER::FindLinkedObject;

constexpr double kDefaultMidiModeOpacity = 0.75;
// Replaces the other opacities in DrawKeys for a key outside the range IsPlayableNote accepts;
// KeyIndexAt refuses clicks on the same keys.
constexpr double kUnplayableOpacity = 0.5;
// Every note of the three octaves stays a MIDI note (0..127).
constexpr int kLowestOctave = -2, kHighestOctave = 5;

// In the group index, bit 0 stands for sounding and bit 1 for marked. DrawKeys and DrawKeyImage
// both rely on that order, so the rows cannot be rearranged here alone.
constexpr const char* kImageNames[4][8] = {
    {"SVFR_Kybd_C_Off.png", "SVFR_Kybd_D_Off.png", "SVFR_Kybd_E_Off.png", "SVFR_Kybd_F_Off.png",
     "SVFR_Kybd_G_Off.png", "SVFR_Kybd_A_Off.png", "SVFR_Kybd_B_Off.png", "SVFR_Kybd_Black_Off.png"},
    {"SVFR_Kybd_C_On.png", "SVFR_Kybd_D_On.png", "SVFR_Kybd_E_On.png", "SVFR_Kybd_F_On.png",
     "SVFR_Kybd_G_On.png", "SVFR_Kybd_A_On.png", "SVFR_Kybd_B_On.png", "SVFR_Kybd_Black_On.png"},
    {"SVFR_Kybd_C_Off_PT.png", "SVFR_Kybd_D_Off_PT.png", "SVFR_Kybd_E_Off_PT.png", "SVFR_Kybd_F_Off_PT.png",
     "SVFR_Kybd_G_Off_PT.png", "SVFR_Kybd_A_Off_PT.png", "SVFR_Kybd_B_Off_PT.png",
     "SVFR_Kybd_Black_Off_PT.png"},
    {"SVFR_Kybd_C_On_PT.png", "SVFR_Kybd_D_On_PT.png", "SVFR_Kybd_E_On_PT.png", "SVFR_Kybd_F_On_PT.png",
     "SVFR_Kybd_G_On_PT.png", "SVFR_Kybd_A_On_PT.png", "SVFR_Kybd_B_On_PT.png", "SVFR_Kybd_Black_On_PT.png"},
};
constexpr int kSemitoneImage[12] = {0, 7, 1, 7, 2, 3, 7, 4, 7, 5, 7, 6};
// KeyIndexAt repeats these numbers in kBoundaries, with the octave width added at the end, and the
// white key pictures take their cut-out corner from them. A change here has to be made there too,
// and the pictures drawn again.
constexpr int kSemitoneOffset[12] = {0, 17, 28, 48, 58, 86, 103, 114, 134, 145, 165, 175};

bool Contains(const std::vector<std::int32_t>& notes, std::int32_t note) {
  return std::find(notes.begin(), notes.end(), note) != notes.end();
}

void AddOnce(std::vector<std::int32_t>& notes, std::int32_t note) {
  if (!Contains(notes, note)) notes.push_back(note);
}

}  // namespace

// The masks wrap an index that is too large instead of reading past the table: image 9 gives the
// name of image 1.
const char* KeyImageName(int group, int image) { return kImageNames[group & 3][image & 7]; }
int KeyImageOffset(int semitone) { return kSemitoneOffset[semitone % 12]; }
int KeyImageIndex(int semitone) { return kSemitoneImage[semitone % 12]; }

// Registers the command only once the parameter is found, so a non-null m_param also means that
// the listener is registered; Disconnect relies on this. An empty id counts as success and leaves
// Get() null, which is why the handlers test it.
bool CSOLVARAVOCODERBottomKeyboardView::CParamLink::Connect(WA::IAppModelConnect& connect,
                                                            Wexel::Core::IMessageLog* log) {
  if (m_id.empty()) return true;
  m_param = FindLinkedObject<const WD::IConstCaptureParam>(connect, m_id, log);
  if (!m_param) return false;
  m_param->GetValueChangedEvents().AddListener(&m_command);
  return true;
}

// Harmless to repeat: clearing m_param makes a second call return at once. A failed Link followed
// by Unlink does call it twice.
void CSOLVARAVOCODERBottomKeyboardView::CParamLink::Disconnect() {
  if (!m_param) return;
  m_param->GetValueChangedEvents().RemoveListener(&m_command);
  m_param = nullptr;
}

CSOLVARAVOCODERBottomKeyboardView::CSOLVARAVOCODERBottomKeyboardView(const char* imagesPath,
                                                                     double midiModeOpacity,
                                                                     double imageScaling)
    : m_imagesPath(imagesPath ? imagesPath : ""),
      m_midiModeOpacity(midiModeOpacity),
      m_imageScaling(imageScaling) {
  for (int group = 0; group < 4; ++group) {
    for (int image = 0; image < 8; ++image) {
      // cairo returns a surface object even when the file cannot be read, with the error in its
      // status. The pointer is therefore never null and the destructor can destroy all of them
      // without a test.
      cairo_surface_t* surface =
          cairo_image_surface_create_from_png((m_imagesPath + kImageNames[group][image]).c_str());
      m_images[group][image] = surface;
      // One unreadable picture is enough to make Link fail and DrawKeys paint nothing.
      if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        m_imagesLoaded = false;
      } else if (imageScaling != 1.0) {
        // Finer pictures keep the key geometry: painted through the zoom, one of their pixels
        // meets one device pixel.
        cairo_surface_set_device_scale(surface, 1.0 / imageScaling, 1.0 / imageScaling);
      }
    }
  }
}

// Releases the pictures only. The commands registered in Link are members of this object, so
// Unlink has to run before the view is destroyed.
CSOLVARAVOCODERBottomKeyboardView::~CSOLVARAVOCODERBottomKeyboardView() {
  for (auto& group : m_images) {
    for (cairo_surface_t* surface : group) cairo_surface_destroy(surface);
  }
}

Wexel::Core::IMessageLog* CSOLVARAVOCODERBottomKeyboardView::SetContext(Wexel::Core::IMessageLog* log) {
  Wexel::Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

bool CSOLVARAVOCODERBottomKeyboardView::IsWhiteKey(int semitone) noexcept {
  // KeyIndexAt can pass -1 for a point exactly on an octave's left edge; calling it white keeps
  // that value from being lowered once more.
  if (semitone < 0) return true;
  switch (semitone % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
      return false;
    default:
      return true;
  }
}

bool CSOLVARAVOCODERBottomKeyboardView::IsPlayableNote(int note) noexcept {
  return note >= CSOLVARAVOCODERNotes::kLowestNote && note <= CSOLVARAVOCODERNotes::kHighestNote;
}

// Succeeds only when every object and every picture is there. The scroll and retrigger links start
// listening during the search, so they are taken back on failure, while the other three listeners
// are added only after the check.
bool CSOLVARAVOCODERBottomKeyboardView::Link(WA::IAppGuiConnect& connect) {
  Unlink();
  m_notifier = connect.GetGuiObject();
  Wexel::Core::IMessageLog* log = m_log;
  m_notesOut = FindLinkedObject<const WD::IConstCaptureCustomProperty>(connect, "dsp.output_property0", log);
  m_notesIn = FindLinkedObject<WD::ICaptureCustomProperty>(connect, "dsp.input_property0", log);
  m_rangeBegin = FindLinkedObject<WD::ICaptureParam>(connect, "midiNotesViewRangeBegin_param", log);
  m_rangeEnd = FindLinkedObject<WD::ICaptureParam>(connect, "midiNotesViewRangeEnd_param", log);
  m_soundingCount = FindLinkedObject<WD::ICaptureParam>(connect, "activeMidiNotes_param", log);
  // The two freeze properties and the keyboard mode are looked up without a log, yet they are
  // required like the others.
  m_freezeOut =
      FindLinkedObject<const WD::IConstCaptureCustomProperty>(connect, "dsp.output_property1", nullptr);
  m_freezeIn = FindLinkedObject<WD::ICaptureCustomProperty>(connect, "dsp.input_property1", nullptr);
  m_keyboardMode = FindLinkedObject<const WD::IConstCaptureParam>(connect, "dsp.input10", nullptr);
  m_zoom = FindLinkedObject<const WD::IConstCaptureParam>(connect, "gui.zoom", log);
  m_beginCapture = FindLinkedObject<WD::Objects::IConstAction>(connect, "gui.BeginCapture", log);
  m_endCapture = FindLinkedObject<WD::Objects::IConstAction>(connect, "gui.EndCapture", log);
  const bool scroll = m_scroll.Connect(connect, log);
  const bool retrigger = m_retrigger.Connect(connect, log);
  const bool found = m_notesOut && m_notesIn && m_rangeBegin && m_rangeEnd && m_soundingCount &&
                     m_freezeOut && m_freezeIn && m_keyboardMode && m_zoom && m_beginCapture && m_endCapture;
  if (!scroll || !retrigger || !found || !m_imagesLoaded) {
    m_retrigger.Disconnect();
    m_scroll.Disconnect();
    return false;
  }
  m_notesOut->GetValueChangedEvents().AddListener(&m_notesOutCommand);
  m_freezeOut->GetValueChangedEvents().AddListener(&m_freezeOutCommand);
  m_keyboardMode->GetValueChangedEvents().AddListener(&m_keyboardModeCommand);
  m_listening = true;
  // Listeners hear of changes only, so the values that already stand are read once here.
  UpdateScrollOffset();
  RelayFreezeBuffer();
  UpdateFromNotesOut();
  // The editor zoom alone leaves out the host's display scale, which the key area's size
  // includes: the scale the wrapper was laid out at, where it knows one.
  const double laidOut = m_notifier ? m_notifier->GetDisplayScale() : 0;
  // The zoom parameter is a percentage: 150 gives a factor of 1.5. The factor is worked out only
  // here, as no listener is attached to the zoom.
  m_zoomFactor = laidOut > 0 ? laidOut : m_zoom->GetValue() * 0.01;
  return true;
}

void CSOLVARAVOCODERBottomKeyboardView::Unlink() {
  // The listeners are removed through the object pointers, so this comes before the pointers are
  // cleared. After a failed Link some of them may be null; m_listening is then false and the block
  // is skipped.
  if (m_listening) {
    m_freezeOut->GetValueChangedEvents().RemoveListener(&m_freezeOutCommand);
    m_notesOut->GetValueChangedEvents().RemoveListener(&m_notesOutCommand);
    m_keyboardMode->GetValueChangedEvents().RemoveListener(&m_keyboardModeCommand);
    m_listening = false;
  }
  m_retrigger.Disconnect();
  m_scroll.Disconnect();
  m_notesOut = nullptr;
  m_notesIn = nullptr;
  m_rangeBegin = m_rangeEnd = m_soundingCount = nullptr;
  m_freezeOut = nullptr;
  m_freezeIn = nullptr;
  m_keyboardMode = nullptr;
  m_zoom = nullptr;
  m_beginCapture = m_endCapture = nullptr;
  m_notifier = nullptr;
}

void CSOLVARAVOCODERBottomKeyboardView::InvalidateAll() {
  if (m_notifier) m_notifier->Invalidate(0, 0, m_width, m_height);
}

bool CSOLVARAVOCODERBottomKeyboardView::InMidiMode() const {
  // A view without the mode object acts as in GUI mode.
  return m_keyboardMode && m_keyboardMode->GetValue() != 0;
}

void CSOLVARAVOCODERBottomKeyboardView::Render(Wexel::Graphics::NativeDC* dc) {
  if (!dc) return;
  Wexel::Graphics::SaveNativeDC(dc);
  // One pixel more on the right and at the bottom, where the key images end.
  Wexel::Graphics::IntersectDCClipRect(dc, {0, 0, m_width + 1, m_height + 1});
  cairo_t* cr = Wexel::Graphics::CreateCairoContextForDC(dc);
  // From here on DrawKeys works in unzoomed key units; KeyIndexAt divides by the same factor to
  // get back to them.
  if (m_zoomFactor != 1.0) cairo_scale(cr, m_zoomFactor, m_zoomFactor);
  DrawKeys(cr);
  // Pending drawing has to reach the device context before its saved state, including the clip, is
  // restored.
  cairo_surface_flush(cairo_get_target(cr));
  cairo_destroy(cr);
  Wexel::Graphics::RestoreNativeDC(dc);
}

void CSOLVARAVOCODERBottomKeyboardView::DrawKeys(cairo_t* cr) const {
  if (!m_imagesLoaded) return;
  // Keys are painted from left to right, so where two pictures overlap the later one lies on top.
  // The white pictures are clear in the corner where the black key before them shows.
  for (int index = 0; index < kKeyCount; ++index) {
    // At octave offset 1, m_keyOffset is 12 and index 0 stands for note 36. The offset is a
    // multiple of 12, so index % 12 still names the semitone.
    const int note = index + m_keyOffset + kFirstNote;
    const int semitone = index % 12;
    const bool sounding = Contains(m_sounding, note);
    const bool highlighted = note == m_highlighted;
    const int group = sounding ? (highlighted ? 3 : 1) : (highlighted ? 2 : 0);
    cairo_surface_t* image = m_images[group][kSemitoneImage[semitone]];
    double opacity = sounding || !InMidiMode() ? 1.0 : m_midiModeOpacity;
    if (!IsPlayableNote(note)) opacity = kUnplayableOpacity;
    const double x = kOctaveWidth * (index / 12) + kSemitoneOffset[semitone];
    cairo_save(cr);
    cairo_set_source_surface(cr, image, x, 0);
    double scaleX = 1.0, scaleY = 1.0;
    cairo_surface_get_device_scale(image, &scaleX, &scaleY);
    // The size in pixels is divided by the device scale to get key units: a picture 70 pixels wide
    // with a device scale of 2 covers 35 units. The clip then limits the paint to that area.
    cairo_rectangle(cr, x, 0, cairo_image_surface_get_width(image) / scaleX,
                    cairo_image_surface_get_height(image) / scaleY);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
  }
}

// Finds the semitone slot in which the point lies, then corrects it by height, since black and
// white keys overlap in x. The hit area is 1008 units wide but three octaves take 609, so the
// result can exceed 35 and the caller must check it against kKeyCount.
int CSOLVARAVOCODERBottomKeyboardView::KeyIndexAt(double x, double y) const {
  const double xs = x * (1.0 / m_zoomFactor), ys = y * (1.0 / m_zoomFactor);
  if (xs < kHitLeft || xs > kHitLeft + kHitWidth || ys < kHitTop || ys > kHitTop + kHitHeight) return -1;
  const double g = std::fmod(xs - kHitLeft, kOctaveWidth);
  const int octave = static_cast<int>((xs - kHitLeft) * (1.0 / kOctaveWidth));
  static constexpr int kBoundaries[13] = {0, 17, 28, 48, 58, 86, 103, 114, 134, 145, 165, 175, kOctaveWidth};
  // Finds the first boundary not below g, so a point exactly on a boundary belongs to the slot on
  // its left. For g = 30 that is 48 at position 3, which makes k = 2.
  const int* first = std::lower_bound(std::begin(kBoundaries), std::end(kBoundaries), g,
                                      [](int boundary, double value) { return boundary < value; });
  if (first == std::end(kBoundaries)) return -1;
  int k = static_cast<int>(first - std::begin(kBoundaries)) - 1;
  // Below the black keys a black slot goes to the white key on its left: g = 20 gives k = 1, then
  // 0. Higher up, a white slot still belongs to the black key as far as that key reaches: for g =
  // 30, k = 2 becomes 1, because 30 <= 17 + 19. The test k > 0 keeps the table index from going
  // negative.
  if (ys - kHitTop > kBlackHeight) {
    if (!IsWhiteKey(k)) k -= 1;
  } else if (k > 0 && IsWhiteKey(k) && g <= kSemitoneOffset[k - 1] + kBlackWidth) {
    k -= 1;
  }
  const int index = k + 12 * octave;
  return IsPlayableNote(index + m_keyOffset + kFirstNote) ? index : -1;
}

bool CSOLVARAVOCODERBottomKeyboardView::OnLeftButtonDown(const WG::IMouseEvent& event) {
  if (InMidiMode()) {
    if (!m_notesIn) return true;
    CSOLVARAVOCODERPersistentNotes value;
    value.notes = m_sounding;
    // The command goes to 0 and then to the flash value, so it changes on each click even if the
    // last click left it at the flash value. The sounding notes are sent along and no note is
    // toggled in this mode.
    value.command = 0;
    m_notesIn->SetValue(value);
    value.command = CSOLVARAVOCODERNotes::kFlashKeyboardModeButton;
    m_notesIn->SetValue(value);
    return true;
  }
  const Wexel::Core::C2DPoint point = event.GetPosition();
  const int index = KeyIndexAt(point.x, point.y);
  if (index >= 0 && index < kKeyCount) {
    ToggleNote(index + m_keyOffset + kFirstNote);
    InvalidateAll();
  }
  return true;
}

// Sends the full list of held notes together with the one that changed. With 60 and 67 held, a
// click on 64 sends notes 60, 64, 67 and started 64; a click on 60 sends notes 67 and stopped 60.
// m_held itself changes only when the output property reports it.
void CSOLVARAVOCODERBottomKeyboardView::ToggleNote(int note) {
  if (!m_notesIn || !m_beginCapture || !m_endCapture) return;
  const bool held = Contains(m_held, note);
  // A note sounding for another reason (MIDI input) is not the keyboard's to release.
  if (Contains(m_sounding, note) && !held) return;
  CSOLVARAVOCODERPersistentNotes value;
  value.notes = m_held;
  // A held note is released whether or not the filter reports it sounding (synth off,
  // side-chain carrier): a latched note can always be unlatched.
  if (held) {
    value.notes.erase(std::remove(value.notes.begin(), value.notes.end(), note), value.notes.end());
    AddOnce(value.stoppedNotes, note);
  } else {
    AddOnce(value.notes, note);
    AddOnce(value.startedNotes, note);
  }
  std::sort(value.notes.begin(), value.notes.end());
  m_beginCapture->Execute();
  m_notesIn->SetValue(value);
  m_endCapture->Execute();
}

// The parameter must not be null; both callers test it first.
void CSOLVARAVOCODERBottomKeyboardView::SetCaptured(WD::ICaptureParam* param, double value) {
  param->BeginCapture();
  param->SetValue(value);
  param->EndCapture();
}

void CSOLVARAVOCODERBottomKeyboardView::UpdateScrollOffset() {
  if (!m_scroll.Get() || !m_rangeBegin || !m_rangeEnd) return;
  const int octave = static_cast<int>(m_scroll.Get()->GetValue() + 0.5);
  // The limits keep the range within MIDI notes: offset -2 covers notes 0 to 35, and offset 5
  // covers 84 to 119.
  m_octaveOffset = std::clamp(octave, kLowestOctave, kHighestOctave);
  m_keyOffset = 12 * m_octaveOffset;
  SetCaptured(m_rangeBegin, m_keyOffset + kFirstNote);
  SetCaptured(m_rangeEnd, m_keyOffset + kFirstNote + kKeyCount - 1);
  InvalidateAll();
}

void CSOLVARAVOCODERBottomKeyboardView::UpdateFromNotesOut() {
  if (!m_notesOut) return;
  const auto* notes = static_cast<const CSOLVARAVOCODERNotes*>(
      m_notesOut->GetValue().GetConstInterface(CSOLVARAVOCODERNotes::ClassId));
  // A value of another class leaves the last known notes in place.
  if (!notes) return;
  m_sounding = notes->notes;
  // In the value coming from the filter, startedNotes carries the held notes, whereas in the
  // values ToggleNote sends it names just the new note.
  m_held = notes->startedNotes;
  m_highlighted = notes->engineValue;
  if (m_soundingCount) SetCaptured(m_soundingCount, static_cast<double>(m_sounding.size()));
}

void CSOLVARAVOCODERBottomKeyboardView::OnNotesOut() {
  // The keys show the sounding notes and the highlighted one, not the held ones.
  const std::vector<std::int32_t> sounding = m_sounding;
  const std::int32_t highlighted = m_highlighted;
  UpdateFromNotesOut();
  if (m_sounding != sounding || m_highlighted != highlighted) InvalidateAll();
}

// Runs on each change of the parameter but acts only when its whole part is not 0. It first sends
// an empty value, then the held notes in all three lists, so that each is named as both stopped
// and started.
void CSOLVARAVOCODERBottomKeyboardView::RetriggerHeldNotes() {
  if (!m_retrigger.Get() || static_cast<int>(m_retrigger.Get()->GetValue()) == 0 || !m_notesIn) return;
  CSOLVARAVOCODERPersistentNotes value;
  m_notesIn->SetValue(value);
  value.notes = m_held;
  value.startedNotes = m_held;
  value.stoppedNotes = m_held;
  m_notesIn->SetValue(value);
}

void CSOLVARAVOCODERBottomKeyboardView::RelayFreezeBuffer() {
  if (!m_freezeIn || !m_freezeOut) return;
  const auto* buffer = static_cast<const CSOLVARAVOCODERFreezeBuffer*>(
      m_freezeOut->GetValue().GetConstInterface(CSOLVARAVOCODERFreezeBuffer::ClassId));
  // Only a current buffer is passed on, and the copy gets a different status to tell it from the
  // filter's own. The value read is const, so the status is set on a copy.
  if (!buffer || buffer->GetStatus() != FreezeCurrent) return;
  CSOLVARAVOCODERFreezeBuffer copy;
  copy.CopyFrom(*buffer);
  copy.SetStatus(FreezeEditorCopy);
  m_freezeIn->SetValue(copy);
}

bool CSOLVARAVOCODERBottomKeyboardView::OnMouseEnter(const WG::IMouseEvent&) {
  InvalidateAll();
  return true;
}

bool CSOLVARAVOCODERBottomKeyboardView::OnMouseLeave(const WG::IMouseEvent&) {
  InvalidateAll();
  return true;
}

Wexel::Core::IMessageLog* CSOLVARAVOCODERBottomKeyboardViewFactory::SetContext(
    Wexel::Core::IMessageLog* log) {
  Wexel::Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

WA::ICustomWidget* CSOLVARAVOCODERBottomKeyboardViewFactory::CreateWidget(
    const Wexel::Containers::IConstNamedAttributes& attributes) {
  const char* path = attributes.GetAttribute("images_path");
  double opacity = kDefaultMidiModeOpacity;
  if (const char* text = attributes.GetAttribute("midi_mode_opacity")) {
    char* end = nullptr;
    const double read = std::strtod(text, &end);
    // strtod leaves end at the start when it finds no number. NaN fails both comparisons, so the
    // default stays in that case too.
    if (end != text && read >= 0.0 && read <= 1.0) opacity = read;
  }
  double scaling = 1.0;
  if (const char* text = attributes.GetAttribute("image_scaling")) {
    char* end = nullptr;
    const double read = std::strtod(text, &end);
    // The test for a finite number is needed because infinity would pass read > 0, and the view
    // divides 1 by this value.
    if (end != text && std::isfinite(read) && read > 0.0) scaling = read;
  }
  return new CSOLVARAVOCODERBottomKeyboardView(path ? path : "", opacity, scaling);
}

}  // namespace SOLVARAVOCODER

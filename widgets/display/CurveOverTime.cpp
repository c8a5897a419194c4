/*
 * Records a curve as coloured lines in a ring image, so that the widget shows its course over a
 * set duration. A timer calls Tick, which sizes the ring in Prepare and lets Advance write as many
 * slots as the elapsed time is worth, blending the lines between the previous samples and the new
 * ones. Draw shows the ring in two pieces, joined where the oldest line follows the newest. Ring,
 * history, watch and write position depend on each other, so Reset puts them back together.
 */
#include "widgets/display/CurveOverTime.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/DrawingRoutines.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

// Slots and samples of the ring at most: beyond this a stretch shows nothing more.
constexpr int kMaxSide = 2048;

int Side(double v) {
  // NaN and negative sizes become 0, and the cast is reached just for values that fit an int.
  if (!(v > 0)) return 0;
  return v < kMaxSide ? static_cast<int>(v) : kMaxSide;
}

}  // namespace

// The ring of lines as an image in display layout: horizontal, slot t is column t and
// sample i row samples - 1 - i; vertical, slot t is row t and sample i column i.
struct CGUICurveOverTimeColorMapDrawer::Ring {
  Ring(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), width(w), height(h) {
    bitmap = std::make_unique<Graphics::CCairoBitmap>(surface);
  }
  ~Ring() {
    bitmap.reset();
    cairo_surface_destroy(surface);
  }
  // cairo returns a surface object even when creation fails, so the status has to be asked before
  // pixels are touched.
  bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                            std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface));
  }
  void Clear() {
    // The pixels are written without cairo knowing, hence the flush before and the dirty mark
    // after.
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y) std::memset(Row(y), 0, std::size_t(width) * 4);
    cairo_surface_mark_dirty(surface);
  }

  cairo_surface_t* surface;
  std::unique_ptr<Graphics::CCairoBitmap> bitmap;
  int width;
  int height;
};

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer,
                                                                 System::IMonotonicClock* clock)
    : m_viewer(viewer), m_watch(clock) {
  // Value changes have no listener here: Tick reads the curve at its own pace.
  GetSizeEvents().AddListener(&m_contentCommand);
  m_viewer.GetScaleChangedEvents().AddListener(&m_contentCommand);
  Reset();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer() {
  GetSizeEvents().RemoveListener(&m_contentCommand);
  m_viewer.GetScaleChangedEvents().RemoveListener(&m_contentCommand);
}

void CGUICurveOverTimeColorMapDrawer::SetOrientation(int orientation) {
  if (orientation == m_orientation) return;
  m_orientation = orientation;
  // The recorded pixels are laid out for the old orientation, so they are wiped; the next Prepare
  // compares the ring's sides with the new layout.
  Reset();
  InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(int milliseconds) {
  if (milliseconds == m_durationMs) return;
  m_durationMs = milliseconds;
  Reset();
  InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused) {
  // m_running is the opposite of paused, so unequal values mean that the state is already as
  // asked.
  if (paused != m_running) return;
  m_running = !paused;
  // Starting anew keeps the paused time from counting as elapsed.
  if (m_running) Reset();
}

bool CGUICurveOverTimeColorMapDrawer::SetOpacity(double opacity) {
  m_opacity = opacity;
  return true;
}

double CGUICurveOverTimeColorMapDrawer::GetXExtraPixels() const {
  return (m_viewer.GetXConfig().GetZoom() - 1) * GetCurrentSize().width;
}

double CGUICurveOverTimeColorMapDrawer::GetYExtraPixels() const {
  return (m_viewer.GetYConfig().GetZoom() - 1) * GetCurrentSize().height;
}

void CGUICurveOverTimeColorMapDrawer::Reset() {
  m_watch.RestartStopped();
  if (m_ring) m_ring->Clear();
  for (auto& pair : m_history) pair = {0, 0};
  m_half = 0;
  m_accountedMs = 0;
  // -1 marks a ring without lines; Draw paints nothing until Advance has set a slot.
  m_writePosition = -1;
  m_watch.Start();
}

double CGUICurveOverTimeColorMapDrawer::ElapsedMs() {
  return double(m_watch.GetElapsedTicks()) * 1000.0 / double(m_watch.GetFrequency());
}

// Slot and sample must lie inside the ring; without a ring the result is 0.
std::uint32_t CGUICurveOverTimeColorMapDrawer::GetPixel(int slot, int sample) const {
  if (!m_ring) return 0;
  if (m_orientation == 1) return m_ring->Row(slot)[sample];
  return m_ring->Row(m_ring->height - 1 - sample)[slot];
}

// A new ring of the size asked, the old image stretched into it; the write position
// keeps its relative place and the newest samples are resampled to the new count.
void CGUICurveOverTimeColorMapDrawer::Resize(int slots, int samples) {
  const bool vertical = m_orientation == 1;
  auto ring = std::make_unique<Ring>(vertical ? samples : slots, vertical ? slots : samples);
  // On failure the present ring, its history and the write position stay as they are.
  if (!ring->Ok()) return;
  ring->Clear();
  const int oldSlots = m_ring ? (vertical ? m_ring->height : m_ring->width) : 0;
  if (m_ring && m_ring->width > 0 && m_ring->height > 0) {
    cairo_t* cr = cairo_create(ring->surface);
    cairo_scale(cr, double(ring->width) / m_ring->width, double(ring->height) / m_ring->height);
    cairo_set_source_surface(cr, m_ring->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Padding repeats the edge pixels; otherwise the filter would blend the border with
    // transparent black.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(ring->surface);
  }
  // The newest line keeps its place in the stretched image: slot 100 of 200 becomes slot 200 of
  // 400.
  if (oldSlots > 0 && m_writePosition >= 0)
    m_writePosition = int(std::int64_t(m_writePosition) * slots / oldSlots);
  m_ring = std::move(ring);
  const std::size_t oldCount = m_history.size();
  if (oldCount == 0) {
    m_history.assign(std::size_t(samples), {0, 0});
    Reset();
    return;
  }
  std::vector<double> newest(oldCount);
  // The newest half is enough, because Advance flips m_half and overwrites the other half before
  // reading it.
  for (std::size_t i = 0; i < oldCount; ++i) newest[i] = m_history[i][m_half];
  m_history.resize(std::size_t(samples), {0, 0});
  for (std::size_t k = 0; k < m_history.size(); ++k) {
    // Going from 4 to 8 samples, k = 1 gives f = 0.5, the mean of samples 0 and 1; k = 7 gives
    // 3.5, where the clamp makes both neighbours sample 3.
    const double f = double(k) * oldCount / m_history.size();
    const std::size_t i = static_cast<std::size_t>(f);
    const double a = newest[std::min(i, oldCount - 1)], b = newest[std::min(i + 1, oldCount - 1)];
    m_history[k][m_half] = a + (b - a) * (f - double(i));
  }
}

void CGUICurveOverTimeColorMapDrawer::Prepare() {
  const Core::C2DSize size = GetCurrentSize();
  const bool vertical = m_orientation == 1;
  const int along = vertical ? size.height : size.width, across = vertical ? size.width : size.height;
  int slots = Side(std::trunc(along * double(m_sampleRate)));
  int samples = Side(std::trunc(across * double(m_sampleRate)));
  int bufferSamples = samples;
  const Controls::IParamViewerConfig& x = m_viewer.GetXConfig();
  // On a discrete axis the ring has room for the zoomed count, so m_samples can be smaller than
  // the ring's side: 32 shown of 128 zoomed positions use 32 of 128 places.
  if (x.GetEffectivePositionsCount() != -1) {
    samples = Side(std::trunc(x.GetEffectivePositionsCount() + 0.5));
    bufferSamples = std::max(samples, Side(x.GetZoomedPositionsCount() + 0.5));
  }
  const int ringSlots = m_ring ? (vertical ? m_ring->height : m_ring->width) : 0;
  const int ringSamples = m_ring ? (vertical ? m_ring->width : m_ring->height) : 0;
  if ((slots != ringSlots || bufferSamples != ringSamples) && slots > 0 && bufferSamples > 0)
    Resize(slots, bufferSamples);
  m_slots = slots;
  m_samples = samples;
}

void CGUICurveOverTimeColorMapDrawer::WriteLine(int slot, const double* values, std::size_t stride) {
  const bool vertical = m_orientation == 1;
  for (int i = 0; i < m_samples; ++i) {
    // Stored with full alpha: Draw applies the opacity, so lines already recorded follow a later
    // change.
    const std::uint32_t pixel = PremultipliedPixel(m_scale.Map(values[std::size_t(i) * stride]), 255);
    if (vertical)
      m_ring->Row(slot)[i] = pixel;
    else
      m_ring->Row(m_ring->height - 1 - i)[slot] = pixel;
  }
}

void CGUICurveOverTimeColorMapDrawer::Advance() {
  const std::int64_t T = m_slots;
  const std::int64_t P = m_writePosition < 0 ? 0 : m_writePosition;
  const double elapsed = ElapsedMs();
  // With 300 slots over 3000 ms, 52 ms are worth 5.2 slots: 5 are written and 50 ms accounted for,
  // and the other 2 ms count at the next tick.
  std::int64_t n = static_cast<std::int64_t>((elapsed - m_accountedMs) / m_durationMs * double(T) + 0.5);
  // A full turn of T slots would make G equal to P and write nothing, so T - 1 is the most.
  if (n >= T) {
    // After a stall one full refresh at most; the time behind it is let go.
    n = T - 1;
    m_accountedMs = elapsed;
  } else {
    m_accountedMs += double(n * m_durationMs) / double(T);
  }
  // From slot 298 of 300, n = 5 gives E = 303 and G = 3; the slots between are 299, 0, 1 and 2.
  const std::int64_t E = P + n, G = E % T;
  if (G == P) return;
  // The older half becomes the target, and the former newest samples become the start of the
  // blend.
  m_half ^= 1;
  cairo_surface_flush(m_ring->surface);
  for (int i = 0; i < m_samples; ++i)
    m_history[std::size_t(i)][m_half] = m_viewer.GetYPositionAt(i / double(m_samples - 1), true);
  WriteLine(int(G), &m_history[0][m_half], 2);
  m_blend.resize(std::size_t(m_samples));
  for (std::int64_t j = P + 1; j < E; ++j) {
    // From P = 10 to E = 15, slots 11 to 14 get the weights 0.2, 0.4, 0.6 and 0.8. Positions are
    // blended and then coloured, so the lines between pass through the scale's own colours.
    const double w = double(j - P) / double(E - P);
    for (int i = 0; i < m_samples; ++i) {
      const auto& pair = m_history[std::size_t(i)];
      m_blend[std::size_t(i)] = pair[m_half ^ 1] + (pair[m_half] - pair[m_half ^ 1]) * w;
    }
    WriteLine(int(j % T), m_blend.data(), 1);
  }
  cairo_surface_mark_dirty(m_ring->surface);
  m_writePosition = int(G);
}

void CGUICurveOverTimeColorMapDrawer::Tick() {
  if (!m_running) return;
  Prepare();
  // Advance divides by the duration, the slot count and m_samples - 1, and takes the remainder by
  // the slot count.
  if (m_slots <= 1 || m_samples <= 1 || m_durationMs <= 0 || !m_ring) return;
  if (std::size_t(m_samples) > m_history.size()) m_history.resize(std::size_t(m_samples), {0, 0});
  Advance();
  InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface) {
  // The size may have changed since the last tick, and a paused map gets its new ring here.
  Prepare();
  if (m_writePosition < 0 || !m_ring || m_slots <= 0 || m_samples <= 0) return;
  const bool vertical = m_orientation == 1;
  const Core::C2DSize size = GetCurrentSize();
  const int along = vertical ? size.height : size.width, across = vertical ? size.width : size.height;
  const int P = std::min(m_writePosition, m_slots - 1), k = P + 1;
  // With 300 slots on 600 pixels and the newest at 99, k is 100 and d is 200: slots 0 to 99 fill
  // pixels 400 to 599, and the older slots 100 to 299 fill 0 to 399.
  const int d = static_cast<int>(std::int64_t(k) * along / double(m_slots) + 0.5);
  // The newest line at the right (bottom) edge; older ones before it.
  const auto region = [&](int from, int count, int at, int length) {
    if (count <= 0 || length <= 0) return;
    // In the horizontal layout sample 0 is the ring's bottom row, so the samples in use are its
    // last m_samples rows.
    const Core::C2DRectangle source =
        vertical ? Core::C2DRectangle{0, from, m_samples, count}
                 : Core::C2DRectangle{from, m_ring->height - m_samples, count, m_samples};
    const Core::C2DRectangle target =
        vertical ? Core::C2DRectangle{0, at, across, length} : Core::C2DRectangle{at, 0, length, across};
    Graphics::DrawBitmapScaled(surface, *m_ring->bitmap, source, target, Graphics::kFilterBilinear,
                               m_opacity);
  };
  region(0, k, along - d, d);
  region(k, m_slots - k, 0, along - d);
}

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider* timers,
                                                     IConstCaptureCurve* curve,
                                                     System::IMonotonicClock* clock)
    : m_viewer(curve), m_drawer(m_viewer, clock), m_timers(timers) {
  Attach();
  SetTickPeriod(50);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap() {
  // The timer's command points at m_drawer, so it is removed before the drawer is destroyed.
  if (m_timers != nullptr && m_tick != nullptr) m_timers->RemoveTimer(m_tick, true);
  Detach();
}

void CGUICurveOverTimeColorMap::SetTickPeriod(int milliseconds) {
  if (milliseconds == m_periodMs || m_timers == nullptr) return;
  // The former timer goes first, so that the drawer is not ticked at two rates.
  if (m_tick != nullptr) m_timers->RemoveTimer(m_tick, true);
  m_tick =
      new Core::TCommand<CGUICurveOverTimeColorMapDrawer>(&m_drawer, &CGUICurveOverTimeColorMapDrawer::Tick);
  m_timers->AddTimer(milliseconds, m_tick);
  m_periodMs = milliseconds;
}

}  // namespace Wexel::DataModel::GUIWidgets

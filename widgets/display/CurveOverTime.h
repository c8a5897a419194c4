// The recent history of a captured curve as a scrolling colour image: on every tick the
// curve is sampled along its x axis into one line of a ring of time slots, the whole time
// axis spanning a fixed duration; late ticks fill the lines they missed by blending.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/PreciseCPUWatch.h"
#include "core/TimerProvider.h"
#include "widgets/controls/bindings/FunctionViewers.h"
#include "widgets/display/HSVColorScale.h"
#include "widgets/display/PlotSupport.h"

namespace Wexel::DataModel::GUIWidgets {

class CGUICurveOverTimeColorMapDrawer : public Graphics::C2DGraphicsBase {
 public:
  // Null clock: the system's monotonic clock. The clock must outlive the drawer.
  CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer, System::IMonotonicClock* clock);
  CGUICurveOverTimeColorMapDrawer(const CGUICurveOverTimeColorMapDrawer&) = delete;
  CGUICurveOverTimeColorMapDrawer& operator=(const CGUICurveOverTimeColorMapDrawer&) = delete;
  ~CGUICurveOverTimeColorMapDrawer() override;

  // The colours apply to the lines drawn afterwards.
  void SetLowColor(const Graphics::CRGBColor& color) { m_scale.SetLowColor(color); }
  void SetHighColor(const Graphics::CRGBColor& color) { m_scale.SetHighColor(color); }
  void SetSampleRate(float rate) { m_sampleRate = ClampSampleRate(rate); }
  // A change clears the map.
  void SetOrientation(int orientation);
  int GetOrientation() const noexcept { return m_orientation; }
  void SetDuration(int milliseconds);
  int GetDuration() const noexcept { return m_durationMs; }
  // Pausing freezes the image; resuming starts an empty map.
  void SetPaused(bool paused);
  bool IsPaused() const noexcept { return !m_running; }

  double GetXExtraPixels() const;
  double GetYExtraPixels() const;
  Core::IEventProvider& GetContentEvents() noexcept { return m_contentEvents; }

  void Reset();
  // Adds the lines due since the last tick and asks for a redraw.
  void Tick();

  // Time slots and samples of the grid, the newest slot (-1 after a reset), the ring.
  int GetSlots() const noexcept { return m_slots; }
  int GetSamples() const noexcept { return m_samples; }
  int GetWritePosition() const noexcept { return m_writePosition; }
  // Premultiplied 0xAARRGGBB of sample i (0 at the curve's x minimum) in slot t.
  std::uint32_t GetPixel(int slot, int sample) const;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

 private:
  struct Ring;
  void Prepare();
  void Resize(int slots, int samples);
  void Advance();
  void WriteLine(int slot, const double* values, std::size_t stride);
  double ElapsedMs();
  void OnContent() { m_contentEvents.Notify(); }

  Controls::ICurveViewer& m_viewer;
  Core::CEventProvider m_contentEvents;
  float m_sampleRate = 1.0f;
  double m_opacity = 1.0;
  Core::TCommand<CGUICurveOverTimeColorMapDrawer> m_contentCommand{
      this, &CGUICurveOverTimeColorMapDrawer::OnContent};
  CHSVColorScale m_scale;
  int m_orientation = 0;
  int m_durationMs = 5000;
  bool m_running = true;
  System::CPreciseCPUWatch m_watch;
  double m_accountedMs = 0;
  int m_writePosition = -1;
  std::unique_ptr<Ring> m_ring;
  int m_slots = 0;
  int m_samples = 0;
  int m_half = 0;
  std::vector<std::array<double, 2>> m_history;
  std::vector<double> m_blend;
};

// CURVE_OVER_TIME_COLOR_MAP: ticks on the skin model's timer provider (not owned).
class CGUICurveOverTimeColorMap : public CPlotWidget {
 public:
  CGUICurveOverTimeColorMap(System::ITimerProvider* timers, IConstCaptureCurve* curve = nullptr,
                            System::IMonotonicClock* clock = nullptr);
  ~CGUICurveOverTimeColorMap() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_drawer; }

  // A different period registers the tick anew.
  void SetTickPeriod(int milliseconds);
  int GetTickPeriod() const noexcept { return m_periodMs; }
  Controls::CCurveViewer& GetViewer() noexcept { return m_viewer; }
  CGUICurveOverTimeColorMapDrawer& GetDrawing() noexcept { return m_drawer; }

 private:
  Controls::CCurveViewer m_viewer;
  CGUICurveOverTimeColorMapDrawer m_drawer;
  System::ITimerProvider* m_timers;
  Core::ICommand* m_tick = nullptr;
  int m_periodMs = 0;
};

}  // namespace Wexel::DataModel::GUIWidgets

/*
 * Keeps the host's and the system's scale apart and picks between them on each read, so a
 * withdrawn host scale uncovers the system's.
 */
#include "gui/graphics/surface/DisplayScale.h"

#include <atomic>
#include <cmath>

namespace Wexel::Graphics {

namespace {
std::atomic<double> g_host{0};
std::atomic<double> g_system{0};

// NaN, infinity, 0 and negatives all become 0, which the getter passes over.
double Usable(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 0; }

Core::CEventProvider& Events() {
  static Core::CEventProvider events;
  return events;
}

void Change(std::atomic<double>& source, double scale) {
  const double before = GetDisplayScale();
  source = Usable(scale);
  // Compares effective scales: with the host at 2, a system change from 1 to 1.5 notifies nobody.
  if (GetDisplayScale() != before) Events().Notify();
}
}  // namespace

double GetDisplayScale() noexcept {
  if (const double host = g_host.load(); host > 0) return host;
  if (const double system = g_system.load(); system > 0) return system;
  return 1;
}

void SetHostContentScale(double scale) { Change(g_host, scale); }

void SetSystemDisplayScale(double scale) { Change(g_system, scale); }

Core::IEventProvider& GetDisplayScaleEvents() { return Events(); }

}  // namespace Wexel::Graphics

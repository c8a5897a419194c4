/*
 * Presents a controller's parameters to the host and keeps calls to that controller on one thread.
 * There, values are read, written and converted by the controller itself. Elsewhere reads use a
 * stored plain value, conversions a sampled curve, and writes are deferred until a timer on the
 * controller's loop flushes them. Normalized values also go into a shared cache with a write
 * count, from which the audio processor learns what to send to the plug-in.
 */
#include "plugin-host/vst3/VST3HostParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "datamodel/CaptureParam.h"
#include "gui/windowing/GuiLoop.h"
#include "platform/TextEncoding.h"
#include "plugin-host/vst3/VST3HostText.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The text is allocated with new[], so whoever receives it must free it with delete[].
char* CopyText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

// One step gives type 0, two or more give 1, and a continuous parameter (0 steps) gives 2.
int CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const {
  const int32 steps = m_item.m_parameter.stepCount;
  return steps == 1 ? 0 : steps >= 2 ? 1 : 2;
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ValueToText(double value, char** text) const {
  *text = nullptr;
  IEditController* controller = m_item.m_controller;
  if (!controller) return;
  // Off the controller's thread the plug-in's own wording is not available, so the general
  // formatter for the type stands in, as it does when the plug-in offers no text.
  if (!m_item.OnControllerThread()) {
    DataModel::Objects::FormatParamValue(value, text, GetType());
    return;
  }
  String128 shown{};
  if (controller->getParamStringByValue(m_item.GetId(), m_item.ToNormalized(value), shown) == kResultOk) {
    *text = CopyText(ToUtf8(shown, 128));
    return;
  }
  DataModel::Objects::FormatParamValue(value, text, GetType());
}

bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToValue(const char* text, double* value) const {
  IEditController* controller = m_item.m_controller;
  if (!controller || !text) return false;
  if (!m_item.OnControllerThread()) return DataModel::Objects::ParseParamValue(text, value, GetType());
  // The controller takes a pointer to writable, zero-terminated text, hence the copy.
  const std::u16string wide = Platform::Utf8ToUtf16(text);
  std::vector<TChar> buffer(wide.begin(), wide.end());
  buffer.push_back(0);
  ParamValue normalized = 0;
  if (controller->getParamValueByString(m_item.GetId(), buffer.data(), normalized) != kResultOk) return false;
  *value = m_item.ToPlain(normalized);
  return true;
}

CVST3HostParamAdapter::CVST3HostParamAdapter(IEditController* controller, int index,
                                             std::atomic<double>* cache, CControllerThread* thread)
    : m_index(index), m_controller(controller), m_cache(cache), m_thread(thread) {
  const bool described = m_controller && m_controller->getParameterInfo(index, m_parameter) == kResultOk;
  m_name = ToUtf8(m_parameter.title, 128);
  m_unit = ToUtf8(m_parameter.units, 128);
  if (!described) return;
  // Fixed for the parameter's life: read here, so that any thread may ask.
  m_min = ToPlain(0.0);
  m_max = ToPlain(1.0);
  m_default = ToPlain(m_parameter.defaultNormalizedValue);
  m_plain.store(ToPlain(m_controller->getParamNormalized(GetId())));
  ReadCurve();
}

double CVST3HostParamAdapter::ToPlain(double normalized) const {
  if (!m_controller) return 0.0;
  if (!OnControllerThread()) return CurvePlain(normalized);
  return m_controller->normalizedParamToPlain(GetId(), normalized);
}

double CVST3HostParamAdapter::ToNormalized(double plain) const {
  if (!m_controller) return 0.0;
  if (!OnControllerThread()) return CurveNormalized(plain);
  return m_controller->plainParamToNormalized(GetId(), plain);
}

// A parameter with few enough steps gets one point per value, so 4 steps make 5 points; any other
// is sampled at kCurvePoints even distances.
void CVST3HostParamAdapter::ReadCurve() {
  const int32 steps = m_parameter.stepCount;
  const int segments = steps > 0 && steps <= kMaxCurveSteps ? steps : kCurvePoints - 1;
  m_curve.resize(std::size_t(segments) + 1);
  for (int i = 0; i <= segments; ++i)
    m_curve[std::size_t(i)] = m_controller->normalizedParamToPlain(GetId(), double(i) / segments);
}

double CVST3HostParamAdapter::CurvePlain(double normalized) const {
  if (m_curve.size() < 2) return 0.0;
  const double position = std::clamp(normalized, 0.0, 1.0);
  const int segments = int(m_curve.size()) - 1;
  // The counts match when the curve holds one point per step. With 4 steps, 0.5 gives int(0.5 * 5)
  // = 2, and 1.0 gives 5, which is capped at 4.
  if (m_parameter.stepCount == segments) {
    // The step a normalised value stands for, by the format's rule for discrete values.
    return m_curve[std::size_t(std::min(segments, int(position * (segments + 1))))];
  }
  const double at = position * segments;
  // Capped so that 1.0 falls at the end of the last segment and does not read past the curve.
  const int i = std::min(int(at), segments - 1);
  return m_curve[std::size_t(i)] + (at - i) * (m_curve[std::size_t(i) + 1] - m_curve[std::size_t(i)]);
}

double CVST3HostParamAdapter::CurveNormalized(double plain) const {
  if (m_curve.size() < 2) return 0.0;
  const int segments = int(m_curve.size()) - 1;
  if (m_parameter.stepCount == segments) {
    // The nearest step wins, the lower one on a tie. Step 3 of 4 returns 0.75, which CurvePlain
    // turns back into step 3.
    int nearest = 0;
    for (int i = 1; i <= segments; ++i)
      if (std::abs(m_curve[std::size_t(i)] - plain) < std::abs(m_curve[std::size_t(nearest)] - plain))
        nearest = i;
    return double(nearest) / segments;
  }
  // The curve may fall as well as rise; values beyond it give its nearer end.
  for (int i = 0; i < segments; ++i) {
    // The first segment that holds the value is used; a flat one gives its start, which also
    // avoids a division by zero.
    const double a = m_curve[std::size_t(i)], b = m_curve[std::size_t(i) + 1];
    if (plain >= std::min(a, b) && plain <= std::max(a, b))
      return (i + (a == b ? 0.0 : (plain - a) / (b - a))) / segments;
  }
  return std::abs(plain - m_curve.front()) <= std::abs(plain - m_curve.back()) ? 0.0 : 1.0;
}

double CVST3HostParamAdapter::GetValue() const {
  if (!m_controller) return 0.0;
  // A write deferred from another thread does not show here until it has been flushed.
  if (!OnControllerThread()) return m_plain.load();
  return ToPlain(m_controller->getParamNormalized(GetId()));
}

void CVST3HostParamAdapter::WriteNormalized(double normalized) {
  // The value is stored before the count rises: a reader that saw the new count with the old value
  // would take the cache as already walked.
  if (m_cache) m_cache->store(normalized);
  if (m_thread) ++m_thread->writes;
  // While the guard is up, a plug-in that reports this change back through performEdit causes no
  // change event.
  ++m_guard;
  m_controller->setParamNormalized(GetId(), normalized);
  --m_guard;
  m_plain.store(ToPlain(normalized));
}

// Kind 1 is a host write and kind 2 an edit that notifies. Just the latest value is kept:
// SetValue(0.3) followed by SetValueFromHost(0.5) is flushed as SetValue(0.5). The pending flag
// goes up last, so a flush that sees it finds the value and the kind in place.
void CVST3HostParamAdapter::Defer(double plain, int kind) {
  m_deferred.store(plain);
  // An edit that notifies stays one when a host write follows it before the flush.
  int expected = m_deferredKind.load();
  while (expected < kind && !m_deferredKind.compare_exchange_weak(expected, kind)) {
  }
  m_thread->pending.store(true);
}

// Must run on the controller's thread, or the setters would defer the value again. The kind is
// taken before the value is read, so a write that arrives in between leaves a new request for the
// next flush.
void CVST3HostParamAdapter::Flush() {
  if (!m_controller) return;
  const int kind = m_deferredKind.exchange(0);
  if (kind == 2) SetValue(m_deferred.load());
  if (kind == 1) SetValueFromHost(m_deferred.load());
  // A plug-in's edit left just a normalized value in the cache; its plain value is worked out
  // here, where the controller may be asked.
  if (m_stale.exchange(false) && m_cache) m_plain.store(ToPlain(m_cache->load()));
}

void CVST3HostParamAdapter::SetValue(double value) {
  if (!m_controller) return;
  if (!OnControllerThread()) {
    Defer(value, 2);
    return;
  }
  const double normalized = ToNormalized(value);
  // An unchanged value is neither written nor notified.
  if (normalized == m_controller->getParamNormalized(GetId())) return;
  WriteNormalized(normalized);
  // Just the outermost call notifies: a listener that sets the value again has it written, but
  // without a second event.
  if (m_guard.fetch_add(1) == 0) m_valueChanged.Notify();
  --m_guard;
}

void CVST3HostParamAdapter::SetValueFromText(const char* text) {
  DataModel::Objects::SetParamValueFromText(*this, text);
}

// Unlike SetValue, this writes even an equal value and raises no change event itself.
void CVST3HostParamAdapter::SetValueFromHost(double value) {
  if (!m_controller) return;
  if (!OnControllerThread()) {
    Defer(value, 1);
    return;
  }
  WriteNormalized(ToNormalized(value));
}

void CVST3HostParamAdapter::NotifyPluginEdit() {
  if (m_guard.fetch_add(1) == 0) m_valueChanged.Notify();
  --m_guard;
}

void CVST3HostParamAdapter::BeginCapture() {
  // The exchange makes repeated begins notify once, and an end without a begin stays silent.
  if (!m_capturing.exchange(true)) m_beginCapture.Notify();
}

void CVST3HostParamAdapter::EndCapture() {
  if (m_capturing.exchange(false)) m_endCapture.Notify();
}

char* CVST3HostParamAdapter::GetValueAsText() const {
  return DataModel::Objects::ParamValueToTextWithUnit(m_info, GetValue());
}

// From here on GetValue and the conversions return 0 and the setters do nothing.
void CVST3HostParamAdapter::Detach() noexcept {
  m_controller = nullptr;
  m_cache = nullptr;
}

CVST3HostParamsAdapter::CVST3HostParamsAdapter(IEditController* controller) : m_controller(controller) {
  if (!m_controller) return;
  if (GUI::CGuiLoop* loop = GUI::CGuiLoop::Current()) {
    m_loop = loop;
    // Set before the items are made, as their constructors convert values and must count as being
    // on the controller's thread.
    m_thread.thread = std::this_thread::get_id();
    m_thread.routed = true;
    m_loop->AddTimer(&m_flush, kFlushPeriodMs);
  }
  m_controller->addRef();
  m_total = std::max<int32>(m_controller->getParameterCount(), 0);
  m_cache = std::make_unique<std::atomic<double>[]>(std::size_t(m_total));
  m_ids.assign(std::size_t(m_total), ParamID(-1));
  int lastAutomatable = -1;
  for (int i = 0; i < m_total; ++i) {
    m_cache[std::size_t(i)].store(0.0);
    ParameterInfo info{};
    // A parameter without a description keeps its index, with value 0 and the id -1, so that later
    // indexes still match the controller's.
    if (m_controller->getParameterInfo(i, info) != kResultOk) continue;
    if (info.flags & ParameterInfo::kCanAutomate) {
      m_automatable[info.id] = i;
      lastAutomatable = i;
    }
    m_all[info.id] = i;
    m_ids[std::size_t(i)] = info.id;
    m_cache[std::size_t(i)].store(m_controller->getParamNormalized(info.id));
  }
  // Counts up to the last automatable parameter, including others in between: if that one has
  // index 6, seven are visible.
  m_visible = lastAutomatable + 1;
  // The items keep pointers into the cache and to m_thread, so the array is allocated once at full
  // size and must outlive their use of it.
  m_items.reserve(std::size_t(m_total));
  for (int i = 0; i < m_total; ++i)
    m_items.push_back(
        std::make_unique<CVST3HostParamAdapter>(m_controller, i, &m_cache[std::size_t(i)], &m_thread));
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter() { Detach(); }

// An unknown id is dropped. The cache and count are updated at once on whichever thread calls, so
// that the new value can reach processing without waiting for a flush.
void CVST3HostParamsAdapter::OnPluginEdit(ParamID id, double normalized) {
  const auto all = m_all.find(id);
  if (all == m_all.end()) return;
  m_cache[std::size_t(all->second)].store(normalized);
  ++m_thread.writes;
  m_items[std::size_t(all->second)]->MarkStale();
  m_thread.pending.store(true);
  // On the controller's thread the plain value is brought up to date before listeners hear of the
  // edit; elsewhere the timer does it later.
  if (m_thread.IsCurrent()) m_items[std::size_t(all->second)]->Flush();
  const auto automatable = m_automatable.find(id);
  if (automatable != m_automatable.end()) m_items[std::size_t(automatable->second)]->NotifyPluginEdit();
}

int CVST3HostParamsAdapter::FindAutomatableIndex(ParamID id) const {
  const auto found = m_automatable.find(id);
  return found == m_automatable.end() ? -1 : found->second;
}

void CVST3HostParamsAdapter::Flush() {
  // The flag is cleared before the walk, so a write deferred meanwhile raises it again for the
  // next tick.
  if (!m_thread.pending.exchange(false)) return;
  for (auto& item : m_items) item->Flush();
}

void CVST3HostParamsAdapter::Detach() noexcept {
  // The timer goes first so that no flush follows, and the items drop the controller before its
  // reference is released. The nulls make a second call, as from the destructor, do nothing.
  if (m_loop) m_loop->RemoveTimer(&m_flush);
  m_loop = nullptr;
  for (auto& item : m_items) item->Detach();
  if (m_controller) m_controller->release();
  m_controller = nullptr;
}

}  // namespace Wexel::Audio::VST3Host

/*
 * Draws a set of values from a source and writes it to the plug-in's parameters inside one capture
 * bracket. Link looks the parameters up by name in list order, and Execute relies on that order to
 * pair value i with parameter i. A listener on the scope value keeps m_scope current and wakes the
 * source when the scope changes. The factory connects the action to the shared engine.
 */
#include "product/actions/KaleidriftAction.h"

#include <algorithm>
#include <cmath>

#include "core/ObjectFactory.h"

namespace Qoravel::Kaleidrift {

namespace {

using Wexel::DataModel::ICaptureParam;
using Wexel::DataModel::ICaptureString;

// Adds the half before truncating toward zero: -1 gives 0.
int Nearest(double value) { return static_cast<int>(value + 0.5); }

// Gives null both when the id is unknown and when the object lacks the interface, so callers need
// only one test.
template <class I>
I* Find(Wexel::AppEngine::IAppModelConnect& connect, const std::string& id) {
  Wexel::Runtime::IDynamicObject* object = connect.GetObject(id.c_str());
  return object ? static_cast<I*>(object->GetInterface(Wexel::Runtime::TInterfaceIdentifier<I>::Get()))
                : nullptr;
}

// Shares ownership of the engine, which therefore lives at least as long as the action holding
// this adapter.
class CEngineSource : public IKaleidriftSource {
 public:
  explicit CEngineSource(std::shared_ptr<CQorWexelPluginKaleidrift> engine) : m_engine(std::move(engine)) {}
  KaleidriftResult GetNext(int scope) override { return m_engine->GetNext(scope); }
  void Wake(int scope) override { m_engine->Wake(scope); }

 private:
  std::shared_ptr<CQorWexelPluginKaleidrift> m_engine;
};

// Positions in the list are not index - 56 throughout: 93 sits at position 37, but 95 at 38,
// because 94 is skipped. The result has 139 entries (143 indices less 4).
KaleidriftParameterList BuildProductParameters() {
  static constexpr int kIntegers[] = {57,  61,  63,  65,  67,  68,  69,  71,  73,  79,  80,  86,  88,  89,
                                      91,  92,  97,  102, 104, 107, 108, 118, 120, 121, 126, 131, 133, 136,
                                      137, 148, 149, 151, 158, 168, 170, 177, 188, 190, 191, 193, 195, 197};
  static constexpr int kLfoMonoRates[] = {94, 123, 153, 172};
  KaleidriftParameterList list;
  for (int index = 56; index <= 198; ++index) {
    if (std::find(std::begin(kLfoMonoRates), std::end(kLfoMonoRates), index) != std::end(kLfoMonoRates))
      continue;
    list.emplace_back(index,
                      std::find(std::begin(kIntegers), std::end(kIntegers), index) != std::end(kIntegers));
  }
  return list;
}

}  // namespace

// Built on the first call and kept until the program ends, so actions may hold the reference.
const KaleidriftParameterList& ProductKaleidriftParameters() {
  static const KaleidriftParameterList list = BuildProductParameters();
  return list;
}

CQorWexelPluginKaleidriftAction::CQorWexelPluginKaleidriftAction(std::shared_ptr<IKaleidriftSource> engine,
                                                                 const KaleidriftParameterList& parameters)
    : m_engine(std::move(engine)), m_parameters(parameters) {}

// The scope value's listener list points at m_scopeCommand, a member, so it must be taken out
// before the member dies.
CQorWexelPluginKaleidriftAction::~CQorWexelPluginKaleidriftAction() { Unlink(); }

Wexel::Core::IMessageLog* CQorWexelPluginKaleidriftAction::SetMessageLog(Wexel::Core::IMessageLog* log) {
  Wexel::Core::IMessageLog* previous = m_context;
  m_context = log;
  return previous;
}

// Unlinking first keeps a repeated Link from appending the parameters twice or leaving a listener
// on the old scope value. On failure the parameters found so far stay linked until the next Unlink
// or Link.
bool CQorWexelPluginKaleidriftAction::Link(Wexel::AppEngine::IAppModelConnect& connect) {
  Unlink();
  for (const auto& [index, integer] : m_parameters) {
    ICaptureParam* param = Find<ICaptureParam>(connect, "dsp.input" + std::to_string(index));
    if (!param) return false;
    m_linked.push_back(param);
  }
  m_macroName = Find<ICaptureString>(connect, "Macro_Name");
  if (!m_macroName) return false;
  m_scopeValue = Find<ICaptureParam>(connect, "mldmScope");
  if (!m_scopeValue) return false;
  m_scopeValue->GetValueChangedEvents().AddListener(&m_scopeCommand);
  // Takes over the value the scope already has, without waiting for its next change.
  OnScopeChanged();
  return true;
}

void CQorWexelPluginKaleidriftAction::Unlink() {
  m_linked.clear();
  m_macroName = nullptr;
  if (m_scopeValue) m_scopeValue->GetValueChangedEvents().RemoveListener(&m_scopeCommand);
  m_scopeValue = nullptr;
}

// Compares rounded scopes, so a move from 2.6 to 3.2 stays at 3 and wakes nothing. Unlink leaves
// m_scope alone, so linking again with the same scope does not wake the source either.
void CQorWexelPluginKaleidriftAction::OnScopeChanged() {
  if (!m_scopeValue) return;
  const int scope = Nearest(m_scopeValue->GetValue());
  if (scope == m_scope) return;
  m_scope = scope;
  if (m_engine) m_engine->Wake(scope);
}

void CQorWexelPluginKaleidriftAction::Execute() {
  const KaleidriftResult result = m_engine ? m_engine->GetNext(m_scope) : KaleidriftResult{};
  // Every capture is opened before the first value is written and closed after the last, which
  // makes the whole set one edit.
  for (ICaptureParam* param : m_linked) param->BeginCapture();
  // A short set leaves the remaining parameters untouched, and without an engine the set is empty
  // and none is written.
  const std::size_t count = std::min(result.values.size(), m_linked.size());
  for (std::size_t i = 0; i < count; ++i) {
    const double value = result.values[i];
    // Stepped parameters get whole numbers: 2.6 is written as 3.
    m_linked[i]->SetValue(m_parameters[i].second ? Nearest(value) : value);
  }
  for (ICaptureParam* param : m_linked) param->EndCapture();
  if (m_macroName) m_macroName->SetValue("INTENSITY");
}

Wexel::AppEngine::ICustomAction* CQorWexelPluginKaleidriftActionFactory::CreateAction(
    const Wexel::Containers::IConstNamedAttributes&) {
  // Engine and action get the same list, because values are matched to parameters by position
  // alone.
  auto engine = CQorWexelPluginKaleidrift::GetInstance(m_parameters, m_modelPaths, m_scopes, m_knowledge);
  return new CQorWexelPluginKaleidriftAction(std::make_shared<CEngineSource>(std::move(engine)),
                                             m_parameters);
}

}  // namespace Qoravel::Kaleidrift

/*
 * Runs the event-driven side of a loaded model. A timer on the timer provider and an action
 * trigger on an event source both work as commands that listeners call. The trigger shares a
 * liveness token with the runs it posts, so a late run can find out under a lock whether its
 * trigger still wants it. The group listener first adds the matching objects a dictionary already
 * holds, then follows its added and removed events. Disconnect is what takes the trigger and the
 * group listener off their event sources.
 */
#include "appengine/model/ModelRuntime.h"

#include "core/SpecialFolders.h"

namespace Wexel::AppEngine {

// ---- Timer ----

CAppEngineTimer::~CAppEngineTimer() { Enable(false); }

// The early return keeps a repeated Enable(true) from registering the timer twice and from
// notifying without a change. Without a timer provider the flag and its event still work, only no
// ticks come.
void CAppEngineTimer::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  if (m_timers) {
    if (enable) {
      m_timers->AddTimer(m_period, this);
    } else {
      m_timers->RemoveTimer(this, false);
    }
  }
  m_enableEvents.Notify();
}

// The provider gets the period only in AddTimer, so a running timer is removed and added again. A
// disabled one just stores the period for its next Enable.
void CAppEngineTimer::SetRefreshTime(int milliseconds) {
  if (milliseconds == m_period) return;
  m_period = milliseconds;
  if (!m_enabled || !m_timers) return;
  m_timers->RemoveTimer(this, false);
  m_timers->AddTimer(m_period, this);
}

// ---- Action trigger ----

namespace {

// A run posted to the invoker; it runs nothing once its trigger revoked the token.
class CQueuedRun : public virtual Core::ICommand {
 public:
  explicit CQueuedRun(std::weak_ptr<CActionTrigger::CLiveness> liveness, Core::ICommand& run)
      : m_liveness(std::move(liveness)), m_run(run) {}
  // The mutex is held while the run executes, so a Revoke on another thread waits until the run
  // has finished. It is recursive because the action may disconnect its own trigger on this
  // thread; the local shared pointer then keeps the replaced token's mutex alive until the lock is
  // released.
  void Execute() override {
    auto liveness = m_liveness.lock();
    if (!liveness) return;
    std::lock_guard<std::recursive_mutex> lock(liveness->mutex);
    if (liveness->owner) m_run.Execute();
  }

 private:
  std::weak_ptr<CActionTrigger::CLiveness> m_liveness;
  Core::ICommand& m_run;
};

}  // namespace

CActionTrigger::CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* capture)
    : m_invoker(invoker), m_capture(capture), m_liveness(std::make_shared<CLiveness>()) {
  m_liveness->owner = this;
}

CActionTrigger::~CActionTrigger() { Revoke(); }

void CActionTrigger::Revoke() {
  std::lock_guard<std::recursive_mutex> lock(m_liveness->mutex);
  m_liveness->owner = nullptr;
}

void CActionTrigger::ConnectEvent(Core::IEventProvider* source) {
  if (m_source) m_source->RemoveListener(this);
  m_source = source;
  if (m_source) m_source->AddListener(this);
}

// Lowers the count but never below zero; a failed exchange reloads count and tries again. With one
// capture counted and two threads here, one takes it from 1 to 0 and ends it, the other sees 0 and
// ends nothing.
void CActionTrigger::EndOneCapture() {
  int count = m_captures.load();
  while (count > 0 && !m_captures.compare_exchange_weak(count, count - 1)) {
  }
  if (count > 0 && m_capture) m_capture->EndCapture();
}

void CActionTrigger::Execute() {
  if (m_paused) {
    m_pending = true;
    return;
  }
  // Adds a capture of its own to the edit under way, so the edit stays open until a posted run has
  // been executed. The count remembers that it must be ended.
  if (m_capture && m_capture->IsCapturing()) {
    ++m_captures;
    m_capture->BeginCapture();
  }
  if (!m_async || !m_invoker) {
    Run();
    return;
  }
  // The invoker owns the posted run, also when it refuses it.
  if (!m_invoker->InvokeAsync(new CQueuedRun(m_liveness, m_run), true) && m_capture &&
      m_capture->IsCapturing()) {
    EndOneCapture();
  }
}

void CActionTrigger::Run() {
  // A pause can begin between posting and running, so the flag is tested again here.
  if (m_paused) {
    m_pending = true;
    return;
  }
  if (m_action && (!m_condition || m_condition->GetValue() != 0)) m_action->Execute();
  EndOneCapture();
}

// Only a real change of state acts. However many events came while paused, resuming starts one
// run: three firings set the same pending flag, and the exchange clears it once.
void CActionTrigger::SetPaused(bool paused) {
  if (m_paused.exchange(paused) == paused) return;
  if (!paused && m_pending.exchange(false)) Execute();
}

// The source is left first so that no new event posts a run while the old token is revoked.
// Revoked runs never reach EndOneCapture, so their captures are ended here.
void CActionTrigger::Disconnect() {
  ConnectEvent(nullptr);
  Revoke();
  // Runs posted from now on belong to a fresh token.
  m_liveness = std::make_shared<CLiveness>();
  m_liveness->owner = this;
  while (m_captures.load() > 0) EndOneCapture();
}

// ---- Address opening ----

namespace {

COpenUrlFunctionWrapperCommand::Opener& CurrentOpener() {
  static COpenUrlFunctionWrapperCommand::Opener opener = [](const char* address) {
    return System::ShellOpen(address, nullptr);
  };
  return opener;
}

}  // namespace

COpenUrlFunctionWrapperCommand::COpenUrlFunctionWrapperCommand() = default;

COpenUrlFunctionWrapperCommand::Opener COpenUrlFunctionWrapperCommand::SetOpener(Opener opener) {
  return std::exchange(CurrentOpener(), std::move(opener));
}

// SetOpener accepts an empty function, which turns opening off, so the opener is tested as well as
// the text.
void COpenUrlFunctionWrapperCommand::Execute() {
  if (!m_text) return;
  const char* address = m_text->GetValue();
  if (address && CurrentOpener()) CurrentOpener()(address);
}

// ---- Group patterns ----

namespace {

// Whole-text match of pattern against text; the texts the stars took go to parts.
bool Match(const char* pattern, const char* text, std::vector<std::string>& parts) {
  // Each star tries the shortest run first and grows it until the remaining pattern fits. A fresh
  // rest per attempt keeps failed attempts out of parts. "a*c" against "abbc" fails with "" and
  // "b", then succeeds with "bb". Text taken by "?" is not recorded.
  if (!*pattern) return !*text;
  if (*pattern == '*') {
    for (const char* end = text;; ++end) {
      std::vector<std::string> rest;
      if (Match(pattern + 1, end, rest)) {
        parts.emplace_back(text, end);
        parts.insert(parts.end(), rest.begin(), rest.end());
        return true;
      }
      if (!*end) return false;
    }
  }
  if (!*text) return false;
  if (*pattern != '?' && *pattern != *text) return false;
  return Match(pattern + 1, text + 1, parts);
}

}  // namespace

bool CGroupModelListener::MemberName(const std::string& pattern, const std::string& alias,
                                     const char* identifier, std::string& name) {
  std::vector<std::string> parts;
  if (!identifier || !Match(pattern.c_str(), identifier, parts)) return false;
  // An empty alias keeps the whole identifier. Otherwise the alias's stars take the matched texts
  // in order: pattern "knob_*", alias "k_*" and identifier "knob_gain" give "k_gain". A star with
  // no text left stays a literal star.
  if (alias.empty()) {
    name = identifier;
    return true;
  }
  name.clear();
  std::size_t next = 0;
  for (char c : alias) {
    if (c == '*' && next < parts.size()) {
      name += parts[next++];
    } else {
      name.push_back(c);
    }
  }
  return true;
}

CGroupModelListener::CGroupModelListener(Runtime::IConstDynamicObjectsDictionary* objects,
                                         DataModel::IObjectsGroup* group, const char* pattern,
                                         const char* alias)
    : m_objects(objects), m_group(group), m_pattern(pattern ? pattern : ""), m_alias(alias ? alias : "") {}

CGroupModelListener::~CGroupModelListener() { Disconnect(); }

bool CGroupModelListener::Connect() {
  if (!m_objects || !m_group) return false;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_objects->CreateNamesIterator());
  std::vector<std::string> ids;
  // The identifiers are copied first, so the iteration is over before GetObject and Add are
  // called.
  for (names->First(); !names->IsDone(); names->Next()) ids.emplace_back(names->Current());
  std::string name;
  for (const std::string& id : ids) {
    if (MemberName(m_pattern, m_alias, id.c_str(), name))
      m_group->Add(name.c_str(), m_objects->GetObject(id.c_str()));
  }
  // A second Connect adds the matches again but must not register the listeners twice.
  if (!m_listening) {
    m_objects->GetObjectAddedEvents().AddListener(&m_added);
    m_objects->GetObjectRemovedEvents().AddListener(&m_removed);
    m_listening = true;
  }
  return true;
}

// Clearing both pointers is final: a later Connect returns false.
void CGroupModelListener::Disconnect() {
  if (m_listening && m_objects) {
    m_objects->GetObjectAddedEvents().RemoveListener(&m_added);
    m_objects->GetObjectRemovedEvents().RemoveListener(&m_removed);
  }
  m_listening = false;
  m_objects = nullptr;
  m_group = nullptr;
}

void CGroupModelListener::OnAdded(Entry& entry) {
  std::string name;
  if (m_group && MemberName(m_pattern, m_alias, entry.name, name)) m_group->Add(name.c_str(), entry.object);
}

// Uses the same naming as OnAdded, so the member is removed under the name it was added with.
void CGroupModelListener::OnRemoved(Entry& entry) {
  std::string name;
  if (m_group && MemberName(m_pattern, m_alias, entry.name, name)) m_group->Remove(name.c_str());
}

}  // namespace Wexel::AppEngine

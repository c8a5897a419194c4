/*
 * Lets a plug-in editor's descriptor handlers and timers run on the GUI loop of the thread that
 * created this object. Each registration is wrapped in a command that holds a reference to the
 * plug-in's handler, and the loop is given a plain pointer to that command. A command must
 * therefore leave the loop before it is destroyed, an order that both unregister methods and
 * RemoveAll keep.
 */
#include "plugin-host/vst3/VST3RunLoop.h"

#include <algorithm>

#include "platform/vst3/Iid.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Linux;

CVST3RunLoop::CVST3RunLoop()
    : m_loop(GUI::CGuiLoop::ForCurrentThread()), m_thread(std::this_thread::get_id()) {}

CVST3RunLoop::~CVST3RunLoop() { RemoveAll(); }

tresult PLUGIN_API CVST3RunLoop::queryInterface(const TUID iid, void** obj) {
  return Wexel::VST3::Answer<CVST3RunLoop, IRunLoop>(this, iid, obj);
}

// The count starts at 1 for the creator, and the private destructor makes this the way the object
// ends.
uint32 PLUGIN_API CVST3RunLoop::release() {
  const uint32 left = --m_refs;
  if (left == 0) delete this;
  return left;
}

tresult PLUGIN_API CVST3RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  if (!OnOwnThread()) return kResultFalse;
  m_handlers.push_back(std::make_unique<CHandler>(handler, fd));
  // The loop's pointer stays valid when the vector grows, because the command itself is on the
  // heap and only its owner moves.
  m_loop.AddDescriptor(fd, m_handlers.back().get());
  return kResultOk;
}

tresult PLUGIN_API CVST3RunLoop::unregisterEventHandler(IEventHandler* handler) {
  if (!handler) return kInvalidArgument;
  if (!OnOwnThread()) return kResultFalse;
  bool found = false;
  // Goes through the whole list, since one handler may be registered for several descriptors; all
  // of them are removed.
  for (auto it = m_handlers.begin(); it != m_handlers.end();) {
    if ((*it)->handler != handler) {
      ++it;
      continue;
    }
    m_loop.RemoveDescriptor(it->get());
    it = m_handlers.erase(it);
    found = true;
  }
  return found ? kResultOk : kResultFalse;
}

tresult PLUGIN_API CVST3RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
  if (!handler || milliseconds == 0) return kInvalidArgument;
  if (!OnOwnThread()) return kResultFalse;
  m_timers.push_back(std::make_unique<CTimer>(handler));
  // The interval is wider than int, so it is capped: 5000000000 ms becomes 2147483647 instead of
  // wrapping.
  m_loop.AddTimer(m_timers.back().get(), int(std::min<TimerInterval>(milliseconds, 0x7FFFFFFF)));
  return kResultOk;
}

tresult PLUGIN_API CVST3RunLoop::unregisterTimer(ITimerHandler* handler) {
  if (!handler) return kInvalidArgument;
  if (!OnOwnThread()) return kResultFalse;
  bool found = false;
  // Removes each timer the handler registered, whatever its interval.
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if ((*it)->handler != handler) {
      ++it;
      continue;
    }
    m_loop.RemoveTimer(it->get());
    it = m_timers.erase(it);
    found = true;
  }
  return found ? kResultOk : kResultFalse;
}

void CVST3RunLoop::RemoveAll() {
  for (auto& handler : m_handlers) m_loop.RemoveDescriptor(handler.get());
  for (auto& timer : m_timers) m_loop.RemoveTimer(timer.get());
  m_handlers.clear();
  m_timers.clear();
}

}  // namespace Wexel::Audio::VST3Host

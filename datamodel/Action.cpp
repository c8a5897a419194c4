#include "datamodel/Action.h"

#include <atomic>

namespace Wexel::DataModel::Objects {

namespace {
std::atomic<GraphicsDestroyer> g_graphicsDestroyer{nullptr};
}  // namespace

void SetGraphicsDestroyer(GraphicsDestroyer destroyer) noexcept { g_graphicsDestroyer.store(destroyer); }

CActionInfo::CActionInfo(const char* name, const char* comment, Graphics::I2DGraphics* graphics,
                         int ownership)
    : CObjectInfo(name, comment, nullptr), m_graphics(graphics), m_ownership(ownership) {}

CActionInfo::~CActionInfo() { ReleaseGraphics(nullptr); }

void CActionInfo::ReleaseGraphics(Graphics::I2DGraphics* next) {
  if (m_ownership == 1 && m_graphics && m_graphics != next) {
    if (GraphicsDestroyer destroy = g_graphicsDestroyer.load()) destroy(m_graphics);
  }
}

void CActionInfo::SetGraphics(Graphics::I2DGraphics* graphics, int ownership) {
  ReleaseGraphics(graphics);
  m_graphics = graphics;
  m_ownership = ownership;
}

CAction::CAction(Core::ICommand* command, int ownership) : m_command(command, ownership) {}

CAction::~CAction() = default;

void CAction::Enable(bool enable) {
  if (enable == m_enabled) return;
  m_enabled = enable;
  m_enableEvents.Notify();
}

void CAction::Execute() {
  Core::ICommand* command = m_command.Get();
  if (!m_enabled || !command) return;
  if (++m_running == 1) {
    try {
      m_runningEvents.Notify();
    } catch (...) {
      --m_running;
      throw;
    }
  }
  try {
    command->Execute();
  } catch (...) {
    // Close the run; the command's exception is the one that travels on.
    if (--m_running == 0) {
      try {
        m_runningEvents.Notify();
      } catch (...) {
      }
    }
    throw;
  }
  if (--m_running == 0) m_runningEvents.Notify();
}

void CAction::SetCommand(Core::ICommand* command, int ownership) { m_command.SetObject(command, ownership); }

void CAction::Disconnect() { m_command.SetObject(nullptr, 0); }

}  // namespace Wexel::DataModel::Objects

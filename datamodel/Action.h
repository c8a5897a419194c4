// Actions: triggerable model objects with an enabled state, a running state and a
// description that widgets may draw.
#pragma once

#include "core/Command.h"
#include "core/Disconnect.h"
#include "core/Enable.h"
#include "core/Ownership.h"
#include "core/TypeInfo.h"
#include "datamodel/ObjectInfo.h"

namespace Wexel::Graphics {
class I2DGraphics;
}

namespace Wexel::DataModel::Objects {

class IConstActionInfo : public virtual IConstObjectInfo {
 public:
  // The graphics a widget may draw for the action, or null.
  virtual Graphics::I2DGraphics* GetGraphics() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo {
 public:
  // ownership 1: the description owns graphics. No change notification.
  virtual void SetGraphics(Graphics::I2DGraphics* graphics, int ownership) = 0;
};

// Execute runs the action; disabled or disconnected actions ignore it.
class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand {
 public:
  static constexpr char InterfaceId[] = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
  virtual bool IsRunning() = 0;
  // Notified when the action starts running and when it stops (not for nested runs).
  virtual Core::IEventProvider& GetRunningStateEvent() = 0;
  virtual const IConstActionInfo& GetInfo() = 0;
};

class IAction : public virtual IConstAction, public virtual Core::IEnable {};

class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect {};

// The graphics interface belongs to the drawing layer above the data model; that layer
// installs the function that destroys graphics handed over as owned.
using GraphicsDestroyer = void (*)(Graphics::I2DGraphics* graphics);
void SetGraphicsDestroyer(GraphicsDestroyer destroyer) noexcept;

class CActionInfo : public CObjectInfo, public virtual IActionInfo {
 public:
  CActionInfo(const char* name = nullptr, const char* comment = nullptr,
              Graphics::I2DGraphics* graphics = nullptr, int ownership = 0);
  CActionInfo(const CActionInfo&) = delete;
  CActionInfo& operator=(const CActionInfo&) = delete;
  ~CActionInfo() override;

  Graphics::I2DGraphics* GetGraphics() const override { return m_graphics; }
  void SetGraphics(Graphics::I2DGraphics* graphics, int ownership) override;

 private:
  void ReleaseGraphics(Graphics::I2DGraphics* next);

  Graphics::I2DGraphics* m_graphics = nullptr;
  int m_ownership = 0;
};

// The general action over a command. No lock: it belongs to the model's thread; other
// threads reach it through the thread-safe action proxy.
class CAction : public virtual IConstActionWrapper {
 public:
  // ownership 1: the action owns command.
  explicit CAction(Core::ICommand* command = nullptr, int ownership = 0);
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;
  ~CAction() override;

  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enable) override;

  // Counts nested runs: the running-state event fires when the count leaves 0 and when
  // it returns to 0, also when the command throws (the exception goes on).
  void Execute() override;
  bool IsRunning() override { return m_running != 0; }
  Core::IEventProvider& GetRunningStateEvent() override { return m_runningEvents; }
  const IConstActionInfo& GetInfo() override { return m_info; }
  // The description for the action's owner to fill.
  CActionInfo& GetActionInfo() noexcept { return m_info; }

  // A held owned command is destroyed unless it is the new one.
  void SetCommand(Core::ICommand* command, int ownership);
  // Drops the command (destroying it when owned); later runs do nothing.
  void Disconnect() override;

 private:
  CActionInfo m_info;
  Core::TOwnership<Core::ICommand> m_command;
  Core::CEventProvider m_enableEvents;
  Core::CEventProvider m_runningEvents;
  bool m_enabled = true;
  int m_running = 0;
};

}  // namespace Wexel::DataModel::Objects

WEXEL_TYPE_NAME(Wexel::DataModel::Objects::IConstAction, "IConstAction")

// Keeps a window's default push button in step with the keyboard focus: the
// registered button that last gained (or lost) the focus is the default one.
#pragma once

#include <list>

#include "core/Command.h"

namespace Wexel::GUI {

class IButton;

class CDefaultButtonManager {
 public:
  CDefaultButtonManager() = default;
  CDefaultButtonManager(const CDefaultButtonManager&) = delete;
  CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;
  virtual ~CDefaultButtonManager();

  // Listens to the button's focus events from now on.
  void AddButton(IButton* button);
  // Registers an unknown button first; then moves the default state to it. Null
  // only forgets the current default button.
  void SetDefaultButton(IButton* button);
  IButton* GetDefaultButton() const noexcept { return m_default; }
  // Stops listening to the button (and forgets it as the default one); an unknown
  // button changes nothing.
  void RemoveButton(IButton* button);
  // Stops listening to every button.
  void Clear();

 private:
  class CButtonFocusCommand : public Core::ICommand {
   public:
    CButtonFocusCommand(CDefaultButtonManager* manager, IButton* button) noexcept
        : m_manager(manager), m_button(button) {}
    void Execute() override { m_manager->SetDefaultButton(m_button); }

   private:
    CDefaultButtonManager* m_manager;
    IButton* m_button;
  };
  struct Entry {
    IButton* button;
    Core::ICommand* command;
  };

  IButton* m_default = nullptr;
  std::list<Entry> m_entries;
};

}  // namespace Wexel::GUI

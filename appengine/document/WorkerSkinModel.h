// A skin model that lives on a message-loop thread of its own: its timers, connections
// and scripts run there, and other threads reach its objects only through
// thread-crossing proxies.
#pragma once

#include <memory>

#include "appengine/document/SkinModel.h"
#include "core/Command.h"
#include "core/Disconnect.h"
#include "core/MessageLoop.h"

namespace Wexel::AppEngine {

class CWorkerSkinModel : public virtual Core::IDisconnect {
 public:
  // The loop is not started; the model is built over the loop's invoker and timers,
  // without file loader factory or message log.
  CWorkerSkinModel();
  CWorkerSkinModel(const CWorkerSkinModel&) = delete;
  CWorkerSkinModel& operator=(const CWorkerSkinModel&) = delete;
  // Stops the loop's thread (waiting for it unless called there), then destroys the
  // model on the calling thread, then the loop: no call of the worker thread can reach
  // a destroyed object.
  ~CWorkerSkinModel() override;

  // Starts the loop's thread (a negative priority keeps the default); returns once it runs.
  bool StartThread(float priority) { return m_loop.Start(priority); }
  // Posts the model's enabling to the worker thread and returns at once.
  void Start();
  // Disables the model on the worker thread and waits for it (runs inline there).
  void Disconnect() override;

  CSkinModel& GetModel() noexcept { return *m_model; }
  System::CMessageLoop& GetLoop() noexcept { return m_loop; }

 private:
  void EnableModel() { m_model->Enable(true); }
  void DisableModel() { m_model->Enable(false); }

  System::CMessageLoop m_loop;
  std::unique_ptr<CSkinModel> m_model;
  Core::TCommand<CWorkerSkinModel> m_enable{this, &CWorkerSkinModel::EnableModel};
  Core::TCommand<CWorkerSkinModel> m_disable{this, &CWorkerSkinModel::DisableModel};
};

}  // namespace Wexel::AppEngine

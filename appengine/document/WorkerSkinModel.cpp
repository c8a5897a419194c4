/*
 * Runs a skin model on its own message loop: enabling is posted, disabling is waited for, and
 * teardown stops the loop before the model goes.
 */
#include "appengine/document/WorkerSkinModel.h"

namespace Wexel::AppEngine {

CWorkerSkinModel::CWorkerSkinModel()
    : m_model(std::make_unique<CSkinModel>(&m_loop, &m_loop, nullptr, nullptr)) {}

CWorkerSkinModel::~CWorkerSkinModel() {
  m_loop.Stop();
  m_model.reset();
}

void CWorkerSkinModel::Start() { m_loop.InvokeAsync(&m_enable, false); }

void CWorkerSkinModel::Disconnect() {
  // Without a running loop nothing would serve a synchronous call, so the model is disabled
  // directly.
  if (m_loop.IsCurrentThread() || !m_loop.IsRunning()) {
    DisableModel();
    return;
  }
  m_loop.InvokeSync(&m_disable, false);
}

}  // namespace Wexel::AppEngine

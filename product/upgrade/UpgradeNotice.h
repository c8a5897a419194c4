// The upgrade notice: once per process the plug-in asks the maker's download server whether a
// link to an upgrade page is published. The request runs on the transport's own thread with an
// overall deadline, never on a host thread, and nothing waits for it: not an instance's
// creation, nor the module's unload, nor the process's exit. The link appears when the answer
// is in.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "product/upgrade/UpgradeTransport.h"

namespace SOLVARAVOCODER {

struct UpgradeCheckSettings {
  // Scheme, host and port of the download server: the one place tests point elsewhere.
  std::string server = "https://download.qoravel.com:443";
  // Certificate authorities to trust; empty: the system's.
  std::string caFile;
  std::chrono::milliseconds deadline{6000};
  // The transport library; empty: the one in the folder of the module holding this code.
  std::string transport;
};

// The body is a link only when it is one line of at most 512 bytes that is wholly a link to
// a page of the maker's web site (an optional line end may follow).
bool IsUpgradeLink(const std::string& body);

// Runs one check through the transport; the link is "" until an answer arrives in time.
class CUpgradeCheck {
 public:
  explicit CUpgradeCheck(const UpgradeCheckSettings& settings);
  // Lets go of the request without waiting for it. The transport is unloaded when its thread
  // has ended, and otherwise stays loaded for it.
  ~CUpgradeCheck();
  CUpgradeCheck(const CUpgradeCheck&) = delete;
  CUpgradeCheck& operator=(const CUpgradeCheck&) = delete;

  std::string GetLink() const;
  bool IsDone() const;
  // Waits until the check is done; for tests and tools only.
  void WaitUntilDone() const;

 private:
  // Takes the answer when it is in (waiting for it with wait); whether it is.
  bool TakeAnswer(bool wait) const;

  mutable std::mutex m_mutex;
  mutable bool m_finished = false;
  mutable std::string m_link;
  void* m_transport = nullptr;
  void* m_request = nullptr;
  UpgradePollFunction m_poll = nullptr;
  UpgradeReleaseFunction m_release = nullptr;
};

// Turns the process-wide check on or off (it is off until turned on) and sets where it asks.
// Takes effect only before the first GetUpgradeURL.
void ConfigureUpgradeCheck(bool enabled, const UpgradeCheckSettings& settings = {});

// The process-wide link: the first call starts the check and returns at once; later calls
// return the link once it has arrived, "" before and when there is none.
std::string GetUpgradeURL();

}  // namespace SOLVARAVOCODER

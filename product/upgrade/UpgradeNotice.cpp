#include "product/upgrade/UpgradeNotice.h"

#include <httplib.h>

#include <memory>
#include <regex>

namespace SOLVARAVOCODER {

namespace {

constexpr char kNoticePath[] = "/upgrade/solvaravocoder-lito.txt";
constexpr std::size_t kMaxBodyBytes = 512;

}  // namespace

bool IsUpgradeLink(const std::string& body) {
  if (body.size() > kMaxBodyBytes) return false;
  static const std::regex link(R"(https://(www\.)?qoravel\.com/[!#-~]*(\r?\n)?)", std::regex::ECMAScript);
  return std::regex_match(body, link);
}

std::string FetchUpgradeURL(const UpgradeCheckSettings& settings) {
  httplib::Client client(settings.server);
  if (!client.is_valid()) return {};
  client.enable_server_certificate_verification(true);
  if (!settings.caFile.empty()) client.set_ca_cert_path(settings.caFile.c_str());
  client.set_connection_timeout(0, 500000);
  client.set_read_timeout(5, 0);
  client.set_write_timeout(5, 0);
  client.set_follow_location(false);
  const auto result = client.Get(kNoticePath);
  if (!result || result->status != 200) return {};
  return IsUpgradeLink(result->body) ? result->body : std::string();
}

CUpgradeCheck::CUpgradeCheck(UpgradeCheckSettings settings) {
  m_thread = std::thread([this, settings = std::move(settings)] {
    const auto start = std::chrono::steady_clock::now();
    std::string link = FetchUpgradeURL(settings);
    // An answer after the deadline is dropped, as if none had come.
    if (std::chrono::steady_clock::now() - start > settings.deadline) link.clear();
    std::lock_guard lock(m_mutex);
    m_link = std::move(link);
    m_finished = true;
    m_done.notify_all();
  });
}

CUpgradeCheck::~CUpgradeCheck() {
  if (m_thread.joinable()) m_thread.join();
}

std::string CUpgradeCheck::GetLink() const {
  std::lock_guard lock(m_mutex);
  return m_link;
}

bool CUpgradeCheck::IsDone() const {
  std::lock_guard lock(m_mutex);
  return m_finished;
}

void CUpgradeCheck::WaitUntilDone() const {
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [this] { return m_finished; });
}

namespace {

struct ProcessCheck {
  std::mutex mutex;
  bool enabled = false;
  UpgradeCheckSettings settings;
  std::unique_ptr<CUpgradeCheck> check;
};

ProcessCheck& TheProcessCheck() {
  static ProcessCheck state;
  return state;
}

}  // namespace

void ConfigureUpgradeCheck(bool enabled, const UpgradeCheckSettings& settings) {
  ProcessCheck& state = TheProcessCheck();
  std::lock_guard lock(state.mutex);
  if (state.check) return;
  state.enabled = enabled;
  state.settings = settings;
}

std::string GetUpgradeURL() {
  ProcessCheck& state = TheProcessCheck();
  std::lock_guard lock(state.mutex);
  if (!state.enabled) return {};
  if (!state.check) state.check = std::make_unique<CUpgradeCheck>(state.settings);
  return state.check->GetLink();
}

}  // namespace SOLVARAVOCODER

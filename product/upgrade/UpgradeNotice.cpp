#include "product/upgrade/UpgradeNotice.h"

#include <memory>
#include <regex>

#include "platform/FileSystem.h"
#include "platform/Module.h"
#include "product/upgrade/UpgradeTransport.h"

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

namespace {

std::string TransportBesideThisModule() {
  const std::string module = Wexel::Platform::GetModulePath(Wexel::Platform::GetOwnModuleAddress());
  const std::size_t slash = module.rfind('/');
  if (slash == std::string::npos) return {};
  return module.substr(0, slash + 1) + kUpgradeTransportFile;
}

void* LoadTransport(const UpgradeCheckSettings& settings) {
  const std::string file = settings.transport.empty() ? TransportBesideThisModule() : settings.transport;
  return Wexel::Platform::LoadModule(file.c_str());
}

template <class Function>
Function Entry(void* transport, const char* name) {
  return transport != nullptr ? reinterpret_cast<Function>(Wexel::Platform::GetModuleSymbol(transport, name))
                              : nullptr;
}

}  // namespace

// The transport is loaded here, on the caller's thread, and not on the request's: the TLS
// library's start-up, which registers its exit clean-up, then never runs while the process ends.
// The link's pattern is built here too.
CUpgradeCheck::CUpgradeCheck(const UpgradeCheckSettings& settings) : m_transport(LoadTransport(settings)) {
  IsUpgradeLink({});
  const auto start = Entry<UpgradeStartFunction>(m_transport, kUpgradeStartEntry);
  m_poll = Entry<UpgradePollFunction>(m_transport, kUpgradePollEntry);
  m_release = Entry<UpgradeReleaseFunction>(m_transport, kUpgradeReleaseEntry);
  if (start != nullptr && m_poll != nullptr && m_release != nullptr)
    m_request =
        start(settings.server.c_str(), settings.caFile.c_str(), kNoticePath, int(settings.deadline.count()));
  if (m_request == nullptr) m_finished = true;
}

CUpgradeCheck::~CUpgradeCheck() {
  // A request still under way (its name query) keeps the transport, whose code its thread runs.
  const bool ended = m_request == nullptr || m_release(m_request) == 1;
  if (ended && m_transport != nullptr) Wexel::Platform::UnloadModule(m_transport);
}

bool CUpgradeCheck::TakeAnswer(bool wait) const {
  std::lock_guard lock(m_mutex);
  if (m_finished) return true;
  // One byte more than a link may have: a longer body is refused whole.
  std::string body(kMaxBodyBytes + 1, '\0');
  std::size_t size = 0;
  const int status = m_poll(m_request, wait ? 1 : 0, body.data(), body.size(), &size);
  if (status < 0) return false;
  m_finished = true;
  if (status != 200 || size > kMaxBodyBytes) return true;
  body.resize(size);
  if (IsUpgradeLink(body)) m_link = std::move(body);
  return true;
}

std::string CUpgradeCheck::GetLink() const {
  TakeAnswer(false);
  std::lock_guard lock(m_mutex);
  return m_link;
}

bool CUpgradeCheck::IsDone() const { return TakeAnswer(false); }

void CUpgradeCheck::WaitUntilDone() const { TakeAnswer(true); }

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
  // Let go of with the module, at its unload or the process's exit, without waiting.
  if (!state.check) state.check = std::make_unique<CUpgradeCheck>(state.settings);
  return state.check->GetLink();
}

}  // namespace SOLVARAVOCODER

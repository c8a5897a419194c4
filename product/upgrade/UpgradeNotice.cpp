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

// One request, synchronously, with the connection and read time-outs, through a loaded
// transport; the link or "".
std::string FetchUpgradeURL(void* transport, const UpgradeCheckSettings& settings) {
  const auto get = transport != nullptr
                       ? reinterpret_cast<UpgradeGetFunction>(
                             Wexel::Platform::GetModuleSymbol(transport, kUpgradeTransportEntry))
                       : nullptr;
  if (get == nullptr) return {};
  // One byte more than a link may have: a longer body is refused whole.
  std::string body(kMaxBodyBytes + 1, '\0');
  std::size_t size = 0;
  const int status =
      get(settings.server.c_str(), settings.caFile.c_str(), kNoticePath, body.data(), body.size(), &size);
  if (status != 200 || size > kMaxBodyBytes) return {};
  body.resize(size);
  return IsUpgradeLink(body) ? body : std::string();
}

}  // namespace

// The transport is loaded here, on the caller's thread, and not on the check's: the TLS
// library's start-up, which registers its exit clean-up, then never runs while the process ends.
// The link's pattern is built here too, so that it outlives the thread at the process's exit.
CUpgradeCheck::CUpgradeCheck(UpgradeCheckSettings settings) : m_transport(LoadTransport(settings)) {
  IsUpgradeLink({});
  m_thread = std::thread([this, settings = std::move(settings)] {
    const auto start = std::chrono::steady_clock::now();
    std::string link = FetchUpgradeURL(m_transport, settings);
    // An answer after the deadline is dropped, as if none had come.
    if (std::chrono::steady_clock::now() - start > settings.deadline) link.clear();
    std::lock_guard lock(m_mutex);
    m_link = std::move(link);
    m_finished = true;
    m_done.notify_all();
  });
}

// The transport stays loaded: the TLS library it brought in may have left exit handlers with
// the C library, which must find their code mapped when the process ends.
CUpgradeCheck::~CUpgradeCheck() { Join(); }

void CUpgradeCheck::Join() {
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

// Waits for the process-wide check's request when it goes.
struct ExitJoin {
  ~ExitJoin() {
    ProcessCheck& state = TheProcessCheck();
    std::lock_guard lock(state.mutex);
    if (state.check) state.check->Join();
  }
};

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
  if (!state.check) {
    state.check = std::make_unique<CUpgradeCheck>(state.settings);
    // Made after the TLS library registered its exit clean-up (the check loaded it), so gone
    // before it at the process's exit, and with this module when it is unloaded: the request
    // ends before its library does. (An atexit handler would outlive an unloaded module.)
    static const ExitJoin join;
  }
  return state.check->GetLink();
}

}  // namespace SOLVARAVOCODER

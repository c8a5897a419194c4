#include "product/upgrade/UpgradeNotice.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace SOLVARAVOCODER;

namespace {

// A self-signed certificate for localhost, made once for the test run.
struct Certificate {
  Certificate() {
    char pattern[] = "/tmp/upgrade-cert-XXXXXX";
    folder = mkdtemp(pattern);
    cert = folder + "/cert.pem";
    key = folder + "/key.pem";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    ok = std::system(command.c_str()) == 0;
  }
  ~Certificate() { std::filesystem::remove_all(folder); }
  std::string folder, cert, key;
  bool ok = false;
};

const Certificate& TheCertificate() {
  static Certificate certificate;
  return certificate;
}

// A local HTTPS server answering the notice path with a given status and body.
class NoticeServer {
 public:
  NoticeServer(int status, std::string body, std::chrono::milliseconds delay = {})
      : m_server(TheCertificate().cert.c_str(), TheCertificate().key.c_str()) {
    m_server.Get("/upgrade/solvaravocoder-lito.txt",
                 [=](const httplib::Request&, httplib::Response& response) {
                   if (delay.count() > 0)
                     std::this_thread::sleep_for(delay);  // a slow server, not a test wait
                   response.status = status;
                   response.set_content(body, "text/plain");
                 });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // A stop before the listening began would not end it.
    while (!m_server.is_running()) std::this_thread::yield();
  }
  ~NoticeServer() {
    m_server.stop();
    m_thread.join();
  }
  UpgradeCheckSettings Settings(std::chrono::milliseconds deadline = std::chrono::milliseconds(6000)) const {
    UpgradeCheckSettings settings;
    settings.server = "https://localhost:" + std::to_string(m_port);
    settings.caFile = TheCertificate().cert;
    settings.deadline = deadline;
    settings.transport = UPGRADE_TRANSPORT;
    return settings;
  }

 private:
  httplib::SSLServer m_server;
  int m_port = 0;
  std::thread m_thread;
};

std::string Check(const UpgradeCheckSettings& settings) {
  CUpgradeCheck check(settings);
  check.WaitUntilDone();
  return check.GetLink();
}

}  // namespace

TEST(UpgradeNoticeTest, OnlyAWholeOneLineLinkToTheMakersSiteCounts) {
  struct Case {
    std::string body;
    bool accepted;
  };
  const Case cases[] = {
      {"https://www.qoravel.com/upgrade/lito5\n", true},
      {"https://qoravel.com/x?y=1", true},
      {" https://www.qoravel.com/", false},
      {"http://www.qoravel.com/", false},
      {"https://wwwxqoravel.com/", false},  // dots are dots
      {"https://www.qoravelxcom/", false},
      {"https://www.qoravel.com.evil.example/", false},
      {"https://www.qoravel.com/a\nhttps://evil.example/", false},
      {"https://www.qoravel.com/a b", false},
      {"https://www.qoravel.com/" + std::string(500, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUpgradeLink(c.body), c.accepted) << c.body;
}

TEST(UpgradeNoticeTest, AnswersFromALocalServer) {
  ASSERT_TRUE(TheCertificate().ok);
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {200, "https://www.qoravel.com/upgrade\n", "https://www.qoravel.com/upgrade\n"},
      {200, "https://www.qoravel.com.evil.example/", ""},
      {200, "https://www.qoravel.com/a\nextra line\n", ""},
      {200, "https://www.qoravel.com/" + std::string(600, 'a'), ""},
      {404, "https://www.qoravel.com/upgrade", ""},
      {302, "https://www.qoravel.com/upgrade", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    NoticeServer server(c.status, c.body);
    EXPECT_EQ(Check(server.Settings()), c.expected);
  }
}

TEST(UpgradeNoticeTest, UntrustedCertificateOrLateAnswerGivesNoLink) {
  ASSERT_TRUE(TheCertificate().ok);
  NoticeServer server(200, "https://www.qoravel.com/upgrade");
  UpgradeCheckSettings untrusted = server.Settings();
  untrusted.caFile = "/nonexistent/ca.pem";
  EXPECT_EQ(Check(untrusted), "");

  NoticeServer slow(200, "https://www.qoravel.com/upgrade", std::chrono::milliseconds(300));
  EXPECT_EQ(Check(slow.Settings(std::chrono::milliseconds(50))), "");
}

TEST(UpgradeNoticeTest, ConstructionNeverWaitsForTheServer) {
  ASSERT_TRUE(TheCertificate().ok);
  NoticeServer slow(200, "https://www.qoravel.com/upgrade", std::chrono::milliseconds(1000));
  const auto start = std::chrono::steady_clock::now();
  CUpgradeCheck check(slow.Settings());
  EXPECT_EQ(check.GetLink(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  check.WaitUntilDone();
  EXPECT_EQ(check.GetLink(), "https://www.qoravel.com/upgrade");
}

TEST(UpgradeNoticeTest, NoTransportGivesNoLink) {
  ASSERT_TRUE(TheCertificate().ok);
  NoticeServer server(200, "https://www.qoravel.com/upgrade");
  UpgradeCheckSettings settings = server.Settings();
  settings.transport = "/nonexistent/libsolvaravocoder-upgrade.so.4";
  EXPECT_EQ(Check(settings), "");
  // A library that is no transport.
  settings.transport = "libc.so.6";
  EXPECT_EQ(Check(settings), "");
}

TEST(UpgradeNoticeTest, ProcessWideCheckIsOffUntilTurnedOn) { EXPECT_EQ(GetUpgradeURL(), ""); }

// A host that quits while the check is under way (a scanner creates an editor object and
// ends): the process ends, whatever the check was doing. About one in five of these crashed at
// exit before: the TLS library, loaded on the check's thread, ran its start-up while the exit
// ran its clean-up.
TEST(UpgradeNoticeTest, AProcessEndsWhileItsCheckIsUnderWay) {
  int crashed = 0;
  for (int end = 0; end <= 30; ++end) {
    SCOPED_TRACE(end);
    const std::string command = "timeout 20 '" UPGRADE_EXIT_CHILD
                                "' https://localhost:1 '' '" UPGRADE_TRANSPORT "' " +
                                std::to_string(end);
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++crashed;
  }
  EXPECT_EQ(crashed, 0) << "of 31 processes ending 0 to 30 ms after their check began";
}

// A host unloads a module whose check has run and then ends: the process ends well, the
// transport's libraries still mapped for the exit handlers they left.
TEST(UpgradeNoticeTest, AProcessEndsWellAfterAModuleWithACheckWasUnloaded) {
  ASSERT_TRUE(TheCertificate().ok);
  NoticeServer server(200, "https://www.qoravel.com/upgrade");
  const UpgradeCheckSettings settings = server.Settings();
  const std::string command = "timeout 20 '" UPGRADE_UNLOAD_CHILD "' '" UPGRADE_CHECK_MODULE "' '" +
                              settings.server + "' '" + settings.caFile + "' '" + settings.transport + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A host ends while its check talks to a server that took the connection and never answers: the
// exit cuts the connection off (the 5 s read time-out is not waited out) and the process ends
// well, SIGPIPE at its default as in a host. The server's backlog then holds the connection the
// check made.
TEST(UpgradeNoticeTest, AProcessEndsWellWhileItsCheckWaitsForAServer) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string server = "https://localhost:" + std::to_string(ntohs(address.sin_port));
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::string serverText = server;
  char* argv[] = {const_cast<char*>(UPGRADE_EXIT_CHILD), serverText.data(),        const_cast<char*>(""),
                  const_cast<char*>(UPGRADE_TRANSPORT),  const_cast<char*>("200"), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, UPGRADE_EXIT_CHILD, nullptr, &attributes, argv, environ), 0);
  posix_spawnattr_destroy(&attributes);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const int connection = ::accept(listener, nullptr, nullptr);
  EXPECT_GE(connection, 0) << "the check had connected";
  if (connection >= 0) ::close(connection);
  ::close(listener);
}

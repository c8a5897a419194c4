// The upgrade check's transport: the product's one HTTPS request, in a library the check loads
// when it first runs (see UpgradeTransport.h).
#include "product/upgrade/UpgradeTransport.h"

#include <httplib.h>

#include <algorithm>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int SolvaraVocoderUpgradeGet(const char* server,
                                                                               const char* caFile,
                                                                               const char* path, char* body,
                                                                               std::size_t capacity,
                                                                               std::size_t* size) {
  static_assert(std::is_same_v<decltype(&SolvaraVocoderUpgradeGet), SOLVARAVOCODER::UpgradeGetFunction>);
  *size = 0;
  try {
    httplib::Client client(server);
    if (!client.is_valid()) return 0;
    client.enable_server_certificate_verification(true);
    if (caFile != nullptr && *caFile != '\0') client.set_ca_cert_path(caFile);
    client.set_connection_timeout(0, 500000);
    client.set_read_timeout(5, 0);
    client.set_write_timeout(5, 0);
    client.set_follow_location(false);
    const auto result = client.Get(path);
    if (!result) return 0;
    *size = result->body.size();
    std::memcpy(body, result->body.data(), std::min(capacity, result->body.size()));
    return result->status;
  } catch (...) {
    // Nothing may leave through the C entry point: no answer.
    return 0;
  }
}

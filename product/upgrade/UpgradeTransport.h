// The one entry point of the upgrade check's transport, a small library of its own beside the
// plug-in module: only it links the HTTP client and OpenSSL, so that loading the module maps
// neither; the check loads it when it first runs and unloads it after its one request.
#pragma once

#include <cstddef>

namespace SOLVARAVOCODER {

// The transport's file name, looked for in the folder of the module that runs the check. Not
// ending in ".so", so that a host scanning that folder for plug-ins passes it by.
inline constexpr char kUpgradeTransportFile[] = "libsolvaravocoder-upgrade.so.4";
inline constexpr char kUpgradeTransportEntry[] = "SolvaraVocoderUpgradeGet";

// One GET of path from server ("scheme://host:port"), certificates checked against caFile
// (empty: the system's), with the check's time-outs. Returns the response's status, 0 when no
// response came; *size receives the body's whole length, of which at most capacity bytes are
// copied to body.
using UpgradeGetFunction = int (*)(const char* server, const char* caFile, const char* path, char* body,
                                   std::size_t capacity, std::size_t* size);

}  // namespace SOLVARAVOCODER

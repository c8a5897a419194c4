// The entry points of the upgrade check's transport, a small library of its own beside the
// plug-in module: only it links the HTTP client and OpenSSL, so that loading the module maps
// neither; the check loads it when it first runs. The request runs on a thread of the
// transport's own, whose code is all in the transport and the system's libraries: a module can
// let go of a request that is still under way (a name query that never answers) and be unloaded,
// and a process can end, without waiting for it.
#pragma once

#include <cstddef>

namespace SOLVARAVOCODER {

// The transport's file name, looked for in the folder of the module that runs the check. Not
// ending in ".so", so that a host scanning that folder for plug-ins passes it by.
inline constexpr char kUpgradeTransportFile[] = "libsolvaravocoder-upgrade.so.4";
inline constexpr char kUpgradeStartEntry[] = "SolvaraVocoderUpgradeStart";
inline constexpr char kUpgradePollEntry[] = "SolvaraVocoderUpgradePoll";
inline constexpr char kUpgradeReleaseEntry[] = "SolvaraVocoderUpgradeRelease";

// Starts one GET of path from server ("scheme://host:port"), certificates checked against caFile
// (empty: the system's), with the check's time-outs; an answer later than deadlineMs counts as
// none. Returns the request, or null when it cannot start. Never waits for the network.
using UpgradeStartFunction = void* (*)(const char* server, const char* caFile, const char* path,
                                       int deadlineMs);
// The request's answer: -1 while it is under way (with wait, only once it is not), 0 when no
// response came in time, else the response's status; *size receives the body's whole length,
// of which at most capacity bytes are copied to body.
using UpgradePollFunction = int (*)(void* request, int wait, char* body, std::size_t capacity,
                                    std::size_t* size);
// Lets go of the request, which ends as soon as it can (its connection is shut). Returns 1 when
// its thread has ended, so that the transport may be unloaded; 0 when it still runs (its name
// query), and the transport must then stay loaded for it.
using UpgradeReleaseFunction = int (*)(void* request);

}  // namespace SOLVARAVOCODER

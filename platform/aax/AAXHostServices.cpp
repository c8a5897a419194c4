/*
 * Holds one process-wide pointer to the host's services; while it is null, assertion reports are
 * dropped.
 */
#include <atomic>

#include "platform/aax/AAXInterfaces.h"

namespace {

std::atomic<AAX_IHostServices*> g_services{nullptr};

}  // namespace

void AAX_SetHostServices(AAX_IHostServices* services) noexcept { g_services.store(services); }

AAX_IHostServices* AAX_GetHostServices() noexcept { return g_services.load(); }

void AAX_ReportAssertFailure(const char* file, std::int32_t line, const char* condition) noexcept {
  // A single load serves both test and call, so a concurrent clear cannot turn the pointer null
  // between them.
  if (AAX_IHostServices* services = g_services.load()) services->HandleAssertFailure(file, line, condition);
}

// Chunks through our AAX module, loaded as a host loads it: the input's first byte picks one
// of the instance's chunks, the rest is the record the host hands to SetChunk (its size field
// kept within the bytes there are, as a host's is). A chunk that is taken must be saved back,
// through size then data, and taken again.
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/aax/module/AAXModule.h"
#include "testing/aax/AAXLoadedModule.h"
#include "testing/aax/AAXTestHost.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Wexel::Testing::CAAXChunkStore;

// The module, its one instance initialised, and the instance's chunk identifiers; the
// instance goes and the module is shut down and unloaded at exit.
class CHost {
 public:
  CHost() {
    // The instance's settings and caches stay out of the user's folders.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"})
      setenv(name, WexelFuzz::Folder().c_str(), 1);
    if (!m_module.Load(WEXEL_FUZZ_AAX_MODULE).empty()) std::abort();
    m_instance =
        static_cast<AAX_CEffectParameters*>(m_module.Description().descriptors.front().procs.at(0)());
    if (!m_instance || m_instance->Initialize(&m_controller, nullptr, &m_automation) != AAX_SUCCESS)
      std::abort();
    std::int32_t count = 0;
    m_instance->GetNumberOfChunks(&count);
    for (std::int32_t i = 0; i < count; ++i) {
      AAX_CTypeID id = 0;
      if (m_instance->GetChunkIDFromIndex(i, &id) == AAX_SUCCESS) m_ids.push_back(id);
    }
    if (m_ids.empty()) std::abort();
  }
  ~CHost() {
    m_instance->Uninitialize();
    delete m_instance;
    m_module.Unload();
  }

  AAX_CEffectParameters& Instance() { return *m_instance; }
  const std::vector<AAX_CTypeID>& Ids() const { return m_ids; }

 private:
  Wexel::Testing::CAAXLoadedModule m_module;
  Wexel::Testing::CAAXTestController m_controller;
  Wexel::Testing::CAAXTestAutomation m_automation;
  AAX_CEffectParameters* m_instance = nullptr;
  std::vector<AAX_CTypeID> m_ids;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CHost host;
  if (size == 0) return 0;
  const AAX_CTypeID id = host.Ids()[data[0] % host.Ids().size()];
  // A record of at least the header and one byte, the host's header fields from the input.
  std::vector<char> record(std::max<std::size_t>(size - 1, AAX_CHUNK_HEADER_SIZE + 1), 0);
  std::memcpy(record.data(), data + 1, size - 1);
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
  if (chunk->fSize < 0 || std::size_t(chunk->fSize) > record.size())
    chunk->fSize = std::int32_t(record.size());
  if (host.Instance().SetChunk(id, chunk) == AAX_SUCCESS) {
    CAAXChunkStore store;
    if (!store.Save(host.Instance(), id)) std::abort();
    if (store.Restore(host.Instance()) != AAX_SUCCESS) std::abort();
  }
  return 0;
}

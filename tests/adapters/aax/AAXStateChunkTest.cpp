// The state chunk's record: size text length + 61, the name, the text with its NUL, a buffer
// smaller than the text refused untouched, and damaged chunks refused on reading.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "adapters/aax/AAXStateChunk.h"

namespace {

using namespace WexelExt::AAXPlugin;

struct Buffer {
  explicit Buffer(std::size_t bytes) : storage(bytes + 16, '\x5a') {}
  AAX_SPlugInChunk* Chunk() { return reinterpret_cast<AAX_SPlugInChunk*>(storage.data()); }
  std::vector<char> storage;
};

TEST(AAXStateChunk, WritesSizeNameAndTextWithinTheBuffer) {
  const std::string text = "<Preset version=\"1\"/>";
  Buffer buffer(std::size_t(StateChunkSize(text.size())));
  AAX_SPlugInChunk* chunk = buffer.Chunk();
  chunk->fChunkID = 0x51524f56;
  ASSERT_EQ(WriteStateChunk(text, chunk, std::size_t(StateChunkSize(text.size()))), AAX_SUCCESS);
  EXPECT_EQ(chunk->fSize, std::int32_t(text.size() + 61));
  EXPECT_EQ(chunk->fChunkID, 0x51524f56u);  // the host's fields stay
  EXPECT_STREQ(chunk->fName, "Pellowin Audio Plugin State");
  EXPECT_EQ(chunk->fName[31], 0);
  EXPECT_EQ(std::string(chunk->fData), text);
  // Nothing past the record is touched.
  EXPECT_EQ(buffer.storage[std::size_t(chunk->fSize)], '\x5a');
  std::string back;
  ASSERT_TRUE(ReadStateChunkText(chunk, back));
  EXPECT_EQ(back, text);
}

TEST(AAXStateChunk, ATextLongerThanTheToldSizeIsRefusedUntouched) {
  const std::string told = "<Preset/>", grown = "<Preset a=\"changed\"/>";
  const std::size_t capacity = std::size_t(StateChunkSize(told.size()));
  Buffer buffer(capacity);
  const std::vector<char> before = buffer.storage;
  EXPECT_EQ(WriteStateChunk(grown, buffer.Chunk(), capacity), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(buffer.storage, before);
  EXPECT_EQ(WriteStateChunk(told, nullptr, capacity), AAX_ERROR_NULL_OBJECT);
  // An empty text makes the 61-byte chunk.
  ASSERT_EQ(WriteStateChunk("", buffer.Chunk(), capacity), AAX_SUCCESS);
  EXPECT_EQ(buffer.Chunk()->fSize, 61);
  std::string text = "x";
  ASSERT_TRUE(ReadStateChunkText(buffer.Chunk(), text));
  EXPECT_EQ(text, "");
}

TEST(AAXStateChunk, DamagedChunksAreRefusedOnReading) {
  Buffer buffer(200);
  AAX_SPlugInChunk* chunk = buffer.Chunk();
  ASSERT_EQ(WriteStateChunk("<Preset/>", chunk, 200), AAX_SUCCESS);
  struct Case {
    const char* what;
    std::int32_t size;
    int nulAt;  // -1: none added
  };
  const Case cases[] = {{"shorter than the header", 60, -1},
                        {"negative size", -5, -1},
                        {"no NUL where the size ends", 61 + 4, -1},
                        {"a NUL inside the text", 61 + 9, 3}};
  for (const Case& c : cases) {
    ASSERT_EQ(WriteStateChunk("<Preset/>", chunk, 200), AAX_SUCCESS);
    chunk->fSize = c.size;
    if (c.nulAt >= 0) chunk->fData[c.nulAt] = 0;
    std::string text = "kept";
    EXPECT_FALSE(ReadStateChunkText(chunk, text)) << c.what;
    EXPECT_EQ(text, "kept") << c.what;
  }
  std::string text;
  EXPECT_FALSE(ReadStateChunkText(nullptr, text));
}

// A record at the end of readable memory, an unreadable page after it: the host's size is only
// its word, and a size beyond the record reads nothing past the record's end.
TEST(AAXStateChunk, ASizeBeyondTheRecordReadsNothingPastIt) {
  const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  const std::string state = "<Preset/>";
  const std::size_t record = std::size_t(StateChunkSize(state.size()));
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(static_cast<char*>(pages) + page - record);
  ASSERT_EQ(WriteStateChunk(state, chunk, record), AAX_SUCCESS);
  const struct {
    const char* what;
    std::int32_t size;
    bool read;
  } cases[] = {{"the record's own size", std::int32_t(record), true},
               {"one byte more", std::int32_t(record + 1), false},
               {"a page more", std::int32_t(record + page), false},
               {"the largest size", INT32_MAX, false}};
  for (const auto& c : cases) {
    chunk->fSize = c.size;
    std::string text = "kept";
    EXPECT_EQ(ReadStateChunkText(chunk, text), c.read) << c.what;
    EXPECT_EQ(text, c.read ? state : "kept") << c.what;
  }
  ::munmap(pages, 2 * page);
}

}  // namespace

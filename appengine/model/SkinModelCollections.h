// The COLLECTION and FOREACH elements of a model file: their content is recorded, not
// built. The pre-parse replays it to learn the identifiers inside, the build hands it
// to an item factory, and the link step builds the prototypes; the factory runs the
// sources and initial counts queued here with its other link commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinCollection.h"
#include "appengine/document/SkinModel.h"
#include "appengine/document/SkinParser.h"

namespace Wexel::AppEngine {

class CSkinModelFactory;

// One per model factory, used on its loading thread only.
class CSkinModelCollections {
 public:
  // The factory outlives this; it gives the parser, the model and the log.
  explicit CSkinModelCollections(CSkinModelFactory& factory);
  CSkinModelCollections(const CSkinModelCollections&) = delete;
  CSkinModelCollections& operator=(const CSkinModelCollections&) = delete;

  // What the item parsers inherit from the skin's parser, per element:
  // 1 location always, 2 variables unless "import_variables" is "false" or "0",
  // 4 templates and 8 defines when "import_templates" / "import_defines" affirm it.
  static int ReadImportFlags(const Containers::IConstNamedAttributes& attributes);
  int GetImportFlags() const noexcept { return m_importFlags; }
  // The pre-parse handlers record and replay; the build handlers make the collections.
  void RegisterHandlers(bool preParse);
  // A new pre-parse: the passes over collection contents are counted again.
  void BeginPreParse() noexcept { m_preParsePasses = 0; }
  // Hands the item factory to the open COLLECTION (or FOREACH), or destroys it when
  // none is open; true.
  bool AttachCollectionItemFactory(ISkinCollectionItemFactory* itemFactory);
  bool AttachForEachItemFactory(ISkinCollectionItemFactory* itemFactory);
  // The most items one collection builds, and the most pre-parse passes of its content.
  // Each collection's cap, and for a skin's own factory the items of the whole skin.
  void SetMaxCollectionCount(int count) noexcept;
  // The link step's prototypes of the collections built since the last call, with the
  // scripts' pre-compile step (only for a model without parent, or a prototype build).
  bool PreCompile();
  // Forgets the collections being built.
  void Reset();

 private:
  ISkinModel& Model() const;
  ISkinModelExposure* Required() const;
  CSkinParser& Parser() const;
  // Pre-parse.
  bool PreParseStartCollection(const Containers::IConstNamedAttributes& attributes);
  bool PreParseEndCollection();
  bool PreParseEndForEach();
  struct CRecordedItems;
  // Ends the recording of the element that just ended; false when it recorded no content.
  bool EndRecordedItems(CRecordedItems& items);
  // Charges one pre-parse pass over a collection's content; false once the skin's are spent.
  bool TakePreParsePass(const std::string& id, int asked);
  // Build.
  bool StartCollection(const Containers::IConstNamedAttributes& attributes);
  bool StartForEach(const Containers::IConstNamedAttributes& attributes);
  bool EndCollection();
  bool EndForEach();
  bool BuildCollectionCount(CSkinCollection& collection, const Containers::IConstNamedAttributes& attributes,
                            int initial);
  bool BuildForEachCount(CForEachSkinCollection& collection);
  ISkinCollectionItemFactory* MakeItemFactory();
  CSkinItemBudget* ItemBudget() const;

  CSkinModelFactory& m_factory;
  // The attributes of the COLLECTION or FOREACH the pre-parse is recording.
  std::unique_ptr<Containers::CNamedAttributes> m_recordedCollection;
  CSkinCollection* m_currentCollection = nullptr;
  CForEachSkinCollection* m_currentForEach = nullptr;
  int m_importFlags = CSkinParserContext::kCopyLocation;
  std::vector<CSkinCollectionBase*> m_collectionsToCompile;
  int m_maxCollectionCount = CSkinCollectionBase::kDefaultMaxItemCount;
  // Passes the pre-parse made over collection contents, however deep they nest.
  int m_preParsePasses = 0;
};

}  // namespace Wexel::AppEngine

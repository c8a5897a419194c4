// The built-in action types every model factory knows.
#include "appengine/model/ModelActions.h"
#include "appengine/model/SkinModelFactory.h"

namespace Wexel::AppEngine {

void CSkinModelFactory::RegisterModelActionFactories() {
  RegisterBuiltInActionFactory("ScanDirectory", new ModelActions::CScanDirectoryActionFactory(), true);
  RegisterBuiltInActionFactory("Sequence", new ModelActions::CSequenceActionFactory(), true);
}

}  // namespace Wexel::AppEngine

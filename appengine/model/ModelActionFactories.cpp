// The built-in action types every model factory knows.
#include "appengine/model/ModelActions.h"
#include "appengine/model/PrincipalComponentActions.h"
#include "appengine/model/SkinModelFactory.h"

namespace Wexel::AppEngine {

// Registers five model actions with the factory by name, each with a newly made action factory.
// The names are the keys by which a type is found, so changing one breaks the models that use it.
void CSkinModelFactory::RegisterModelActionFactories() {
  RegisterBuiltInActionFactory("PCAnalyze", new ModelActions::CPCAnalyzeActionFactory(), true);
  RegisterBuiltInActionFactory("PCSynthesize", new ModelActions::CPCSynthesizeActionFactory(), true);
  RegisterBuiltInActionFactory("PCProject", new ModelActions::CPCProjectActionFactory(), true);
  RegisterBuiltInActionFactory("ScanDirectory", new ModelActions::CScanDirectoryActionFactory(), true);
  RegisterBuiltInActionFactory("Sequence", new ModelActions::CSequenceActionFactory(), true);
}

}  // namespace Wexel::AppEngine
